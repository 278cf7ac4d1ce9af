; SPDX-License-Identifier: MIT
; What the installer (setup.nsi) and the uninstaller (uninstall.nsi) share: the names, the
; registry entry, the list of files and the check that none of them is in use.
; Defined by cmake/VelmoraWindowsInstaller.cmake on the makensis command line:
;   VELMORA_VERSION  the version, 1.2.3
;   VELMORA_FILES    the generated list of files (files.nsh)
;   VELMORA_ICON     the program's icon
Unicode true
Target amd64-unicode
RequestExecutionLevel user
ManifestDPIAware true
SetCompressor /SOLID lzma
; A file that cannot be written stops the job: never an install with a file skipped.
AllowSkipFiles off

!include LogicLib.nsh
!include "${VELMORA_FILES}"

!define VELMORA_UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Velmora"
!define VELMORA_UNINSTALL_PARENT "Software\Microsoft\Windows\CurrentVersion\Uninstall"
!define VELMORA_MENU "$SMPROGRAMS\Velmora"

VIProductVersion "${VELMORA_VERSION}.0"
VIAddVersionKey ProductName "Velmora"
VIAddVersionKey CompanyName "Velmora"
VIAddVersionKey ProductVersion "${VELMORA_VERSION}"
VIAddVersionKey FileVersion "${VELMORA_VERSION}"
VIAddVersionKey LegalCopyright "Velmora developers, MIT licence"

Var InUse    ; the files in use, one a line, or empty
Var Running  ; 1 when one of them is a program of the install

; A file is in use when it cannot be opened for writing: Windows (and Wine) refuse that for
; the program and every DLL that a running process has loaded, whoever started it, and for a
; file that another program holds open without letting others write. Asking the files
; themselves rather than looking for a window or a process name finds exactly the programs
; of this install, velmora.exe and velmora-0.5.exe alike, and none run from another folder.
; FileOpen with "a" would create a missing file, so only files that exist are asked; opening
; and closing changes neither the content nor the time stamps.
!macro VelmoraCheckFile name source
  ${If} ${FileExists} "$INSTDIR\${name}"
    ClearErrors
    FileOpen $0 "$INSTDIR\${name}" a
    ${If} ${Errors}
      StrCpy $InUse "$InUse$\r$\n    ${name}"
      DetailPrint "In use: ${name}"
      !if "${name}" == "velmora.exe"
        StrCpy $Running 1
      !else if "${name}" == "velmora-0.5.exe"
        StrCpy $Running 1
      !endif
    ${Else}
      FileClose $0
    ${EndIf}
  ${EndIf}
!macroend

; Waits until no file of the install is in use: interactively the user closes Velmora and
; clicks Retry (or Cancel); silently (/S) the job ends at once with exit code 2, before it has
; changed anything. `job` names the job for the message: "installing", "removing".
!macro VelmoraWaitUntilClosed job checkUninstaller
  ${Do}
    StrCpy $InUse ""
    StrCpy $Running 0
    !insertmacro VELMORA_FILES VelmoraCheckFile
    !if ${checkUninstaller} == 1
      !insertmacro VelmoraCheckFile Uninstall.exe ""
    !endif
    ${If} $InUse == ""
      ${Break}
    ${EndIf}
    ${If} $Running == 1
      StrCpy $0 "Velmora is running from $INSTDIR.$\r$\n$\r$\nClose Velmora and Velmora 0.5, then click Retry to go on ${job}."
    ${Else}
      StrCpy $0 "These files of Velmora in $INSTDIR are in use by another program:$\r$\n$InUse$\r$\n$\r$\nClose that program, then click Retry to go on ${job}."
    ${EndIf}
    ${IfNot} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION $0 /SD IDCANCEL IDRETRY`
      SetErrorLevel 2
      Abort "Velmora is running or its files are in use: nothing was changed."
    ${EndIf}
  ${Loop}
!macroend
