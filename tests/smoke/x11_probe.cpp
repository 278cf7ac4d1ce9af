// SPDX-License-Identifier: MIT
// A small X11 client for scripts/package-tests.sh and scripts/clean-install-test.sh, which
// start the installed programs on a bare X server (Xvfb, no window manager), and for
// scripts/error-box-road.sh, which looks at the screen of one:
//
//   x11_probe startup-messages
//       Prints every startup notification message sent to the screen (the "new:", "change:"
//       and "remove:" messages of the freedesktop.org startup notification protocol), one per
//       line, as it completes, until it is ended. A program that completes startup
//       notification sends "remove: ID=<its DESKTOP_STARTUP_ID>" once its window is shown.
//   x11_probe close <window id>
//       Asks the window to close as a window manager does when its close box is clicked: a
//       WM_DELETE_WINDOW message (ICCCM 4.2.8.1). Fails if the window does not take part in
//       that protocol.
//   x11_probe icon-sizes <window id>
//       Prints the sizes of the pictures in the window's _NET_WM_ICON, one "WxH" a line.
//   x11_probe screen-area <window id> | <x> <y> <width> <height> [<file.ppm>]
//       What the screen shows where the window is (or in the rectangle): the root window's
//       pixels there, read with GetImage as any screen capture reads them (not the window's
//       own contents). Prints "pixels P colours C dark D light L at X Y W H": the number of
//       pixels, of distinct colours, of dark ones (each channel below 96) and light ones (each
//       channel above 160), and the rectangle. Also writes the area as a PPM picture when a
//       file name is given.
//
// Built by those scripts with g++ and libX11 rather than as a CMake target: it belongs to the
// package tests, which must not depend on a build folder's compiler or sanitizer options.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

namespace {

int Fail(const char* message) {
  std::fprintf(stderr, "x11_probe: %s\n", message);
  return 1;
}

int StartupMessages(Display* display) {
  const Atom begin = XInternAtom(display, "_NET_STARTUP_INFO_BEGIN", False);
  const Atom more = XInternAtom(display, "_NET_STARTUP_INFO", False);
  // The messages are sent to the root window with PropertyChangeMask as event mask.
  XSelectInput(display, DefaultRootWindow(display), PropertyChangeMask);
  XFlush(display);
  std::fprintf(stdout, "x11_probe: listening\n");
  std::fflush(stdout);
  // A message arrives in pieces of 20 bytes, each carried by a client message from the same
  // sender window; the first one has the type _NET_STARTUP_INFO_BEGIN, the end is a zero byte.
  std::map<Window, std::string> pending;
  for (;;) {
    XEvent event;
    XNextEvent(display, &event);
    if (event.type != ClientMessage || event.xclient.format != 8) continue;
    const XClientMessageEvent& message = event.xclient;
    if (message.message_type == begin)
      pending[message.window].clear();
    else if (message.message_type != more || !pending.count(message.window))
      continue;
    std::string& text = pending[message.window];
    const char* bytes = message.data.b;
    const size_t length = strnlen(bytes, 20);
    text.append(bytes, length);
    if (length < 20) {
      std::fprintf(stdout, "%s\n", text.c_str());
      std::fflush(stdout);
      pending.erase(message.window);
    }
  }
}

Window ParseWindow(const char* text) { return static_cast<Window>(std::strtoul(text, nullptr, 0)); }

int Close(Display* display, Window window) {
  const Atom protocols = XInternAtom(display, "WM_PROTOCOLS", False);
  const Atom deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
  Atom* supported = nullptr;
  int count = 0;
  bool takesPart = false;
  if (XGetWMProtocols(display, window, &supported, &count)) {
    for (int i = 0; i < count; ++i) takesPart = takesPart || supported[i] == deleteWindow;
    XFree(supported);
  }
  if (!takesPart) return Fail("the window does not list WM_DELETE_WINDOW in WM_PROTOCOLS");
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = protocols;
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(deleteWindow);
  event.xclient.data.l[1] = CurrentTime;
  if (!XSendEvent(display, window, False, NoEventMask, &event)) return Fail("XSendEvent failed");
  XSync(display, False);
  return 0;
}

int IconSizes(Display* display, Window window) {
  const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, left = 0;
  unsigned char* data = nullptr;
  if (XGetWindowProperty(display, window, netWmIcon, 0, 1L << 24, False, XA_CARDINAL, &type,
                         &format, &count, &left, &data) != Success ||
      type != XA_CARDINAL || format != 32)
    return Fail("the window has no _NET_WM_ICON");
  // Pictures one after the other: width, height, then width * height pixels.
  const auto* values = reinterpret_cast<const unsigned long*>(data);
  for (unsigned long i = 0; i + 2 <= count;) {
    const unsigned long width = values[i], height = values[i + 1];
    std::printf("%lux%lu\n", width, height);
    i += 2 + width * height;
  }
  XFree(data);
  return 0;
}

int ScreenArea(Display* display, int x, int y, int width, int height, const char* picture) {
  const Window root = DefaultRootWindow(display);
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(width),
                            static_cast<unsigned>(height), AllPlanes, ZPixmap);
  if (!image) return Fail("GetImage failed");
  Visual* visual = DefaultVisual(display, DefaultScreen(display));
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return mask ? static_cast<int>(((pixel >> shift) & mask) * 255 / mask) : 0;
  };
  std::map<unsigned long, int> colours;
  long dark = 0, light = 0;
  std::string ppm = "P6\n" + std::to_string(width) + " " + std::to_string(height) + "\n255\n";
  for (int row = 0; row < height; ++row)
    for (int column = 0; column < width; ++column) {
      const unsigned long pixel = XGetPixel(image, column, row);
      const int r = channel(pixel, visual->red_mask), g = channel(pixel, visual->green_mask),
                b = channel(pixel, visual->blue_mask);
      ++colours[pixel];
      if (r < 96 && g < 96 && b < 96) ++dark;
      if (r > 160 && g > 160 && b > 160) ++light;
      ppm += {static_cast<char>(r), static_cast<char>(g), static_cast<char>(b)};
    }
  XDestroyImage(image);
  std::printf("pixels %ld colours %zu dark %ld light %ld at %d %d %d %d\n",
              static_cast<long>(width) * height, colours.size(), dark, light, x, y, width, height);
  if (picture) {
    FILE* file = std::fopen(picture, "wb");
    if (!file || std::fwrite(ppm.data(), 1, ppm.size(), file) != ppm.size())
      return Fail("cannot write the picture");
    std::fclose(file);
  }
  return 0;
}

int WindowScreenArea(Display* display, Window window, const char* picture) {
  XWindowAttributes attributes{};
  if (!XGetWindowAttributes(display, window, &attributes)) return Fail("no such window");
  int x = 0, y = 0;
  Window child = None;
  XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
  return ScreenArea(display, x, y, attributes.width, attributes.height, picture);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  Display* display = XOpenDisplay(nullptr);
  if (!display) return Fail("cannot open the display");
  if (mode == "startup-messages" && argc == 2) return StartupMessages(display);
  if (mode == "close" && argc == 3) return Close(display, ParseWindow(argv[2]));
  if (mode == "icon-sizes" && argc == 3) return IconSizes(display, ParseWindow(argv[2]));
  if (mode == "screen-area" && (argc == 3 || argc == 4))
    return WindowScreenArea(display, ParseWindow(argv[2]), argc == 4 ? argv[3] : nullptr);
  if (mode == "screen-area" && (argc == 6 || argc == 7))
    return ScreenArea(display, std::atoi(argv[2]), std::atoi(argv[3]), std::atoi(argv[4]),
                      std::atoi(argv[5]), argc == 7 ? argv[6] : nullptr);
  return Fail(
      "usage: x11_probe startup-messages | close <window> | icon-sizes <window> | "
      "screen-area <window> | <x> <y> <width> <height> [<file.ppm>]");
}
