; SPDX-License-Identifier: MIT
; Uninstall.exe: removes from its own folder exactly the files that setup.nsi installed, then
; the folders that are left empty, the Start-menu shortcuts and the entry in "Apps and
; features"; nothing else. While Velmora runs from the folder it removes nothing (Retry /
; Cancel, or exit code 2 when silent).
;
; It is made as an ordinary NSIS program rather than as NSIS's own uninstaller, which starts a
; copy of itself from the temporary folder and ends at once with exit code 0, whatever the
; copy then does: this one does the job itself and ends with its true exit code, so that
; `Uninstall.exe /S` in a script learns of a failure. A running program cannot delete its own
; file, so the last step, deleting Uninstall.exe and the then empty install folder, is left to
; a copy of it in the temporary folder (started with /CLEANUP), which waits until the
; uninstaller has ended and deletes itself at the next start of Windows.
; Defined on the makensis command line besides those of common.nsh:
;   VELMORA_OUTFILE  the Uninstall.exe to write
!include "${VELMORA_SOURCE_DIR}/common.nsh"
!include MUI2.nsh
!include FileFunc.nsh

Name "Velmora ${VELMORA_VERSION}"
Caption "Velmora ${VELMORA_VERSION} Uninstall"
OutFile "${VELMORA_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmora"
BrandingText "Velmora ${VELMORA_VERSION}"
InstallButtonText "Uninstall"
ShowInstDetails show
VIAddVersionKey FileDescription "Velmora ${VELMORA_VERSION} Uninstall"

!define MUI_ICON "${VELMORA_ICON}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "Are you sure you want to quit without removing Velmora?"
!define MUI_WELCOMEPAGE_TITLE "Uninstall Velmora ${VELMORA_VERSION}"
!define MUI_WELCOMEPAGE_TEXT "This removes Velmora and Velmora 0.5 from $INSTDIR, with their Start-menu entries and their entry in Apps and features.$\r$\n$\r$\nClose both programs before you go on.$\r$\n$\r$\nClick Uninstall to remove Velmora."
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "Uninstalling"
!define MUI_PAGE_HEADER_SUBTEXT "Please wait while Velmora is removed."
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "Uninstall complete"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Velmora was removed from this computer."
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "Uninstall stopped"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "The list below tells what was left as it was."
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_LANGUAGE English

Var Left  ; the files that could not be deleted, one a line

Var Cleanup  ; the folder that the copy from the temporary folder empties, or empty
Var Parents  ; the topmost folder above it that the installer made, or empty

Function .onInit
  SetShellVarContext current
  ${GetParameters} $0
  ClearErrors
  ${GetOptions} $0 /CLEANUP= $1
  ${IfNot} ${Errors}
    ; The copy: once the uninstaller has ended, its file can go, and then its folder.
    SetSilent silent
    SetOutPath $TEMP
    ${For} $2 1 300
      ClearErrors
      Delete "$1\Uninstall.exe"
      ${IfNot} ${Errors}
      ${AndIfNot} ${FileExists} "$1\Uninstall.exe"
        ${Break}
      ${EndIf}
      Sleep 100
    ${Next}
    RMDir $1
    ; And the folders above it that the installer made, each when it is empty.
    ClearErrors
    ${GetOptions} $0 /PARENTS= $3
    ${IfNot} ${Errors}
    ${AndIf} $3 != ""
      ${Do}
        ${GetParent} $1 $1
        ClearErrors
        RMDir $1
        ${If} ${Errors}
        ${OrIf} $1 == $3
        ${OrIf} $1 == ""
          ${Break}
        ${EndIf}
      ${Loop}
    ${EndIf}
    Delete /REBOOTOK $EXEPATH
    Quit
  ${EndIf}
  ; The install is the folder this program is in, whatever /D says.
  StrCpy $INSTDIR $EXEDIR
  StrCpy $Cleanup ""
  StrCpy $Parents ""
FunctionEnd

; Called when the job is done and the window closed (at once when silent): starts the copy.
Function .onInstSuccess
  ${If} $Cleanup != ""
    GetTempFileName $0
    ClearErrors
    CopyFiles /SILENT $EXEPATH $0
    ${IfNot} ${Errors}
      Exec '"$0" /CLEANUP="$Cleanup" /PARENTS="$Parents"'
    ${EndIf}
  ${EndIf}
FunctionEnd

!macro VelmoraRemoveFile name source
  ClearErrors
  Delete "$INSTDIR\${name}"
  ${If} ${Errors}
    StrCpy $Left "$Left$\r$\n    ${name}"
  ${EndIf}
!macroend

!macro VelmoraRemoveDirectory name
  RMDir "$INSTDIR\${name}"
!macroend

Section
  ; The working folder must not be the one that goes.
  SetDetailsPrint none
  SetOutPath $TEMP
  SetDetailsPrint both
  !insertmacro VelmoraWaitUntilClosed removing 0

  StrCpy $Left ""
  !insertmacro VELMORA_FILES VelmoraRemoveFile
  ${If} $Left != ""
    ; Started after the check, or a file held by another program: the shortcuts, the entry
    ; and Uninstall.exe stay, so that the job can be finished.
    DetailPrint "Could not remove:$Left"
    MessageBox MB_OK|MB_ICONSTOP "Velmora could not be removed completely. These files are in use:$Left$\r$\n$\r$\nClose the programs that use them and run Uninstall again." /SD IDOK
    SetErrorLevel 2
    Abort "Velmora was removed only in part: run Uninstall again."
  ${EndIf}
  !insertmacro VELMORA_DIRECTORIES_REVERSED VelmoraRemoveDirectory

  Delete "${VELMORA_MENU}\Velmora.lnk"
  Delete "${VELMORA_MENU}\Velmora 0.5.lnk"
  RMDir "${VELMORA_MENU}"
  ; The entry goes when it is this install's. The folders are compared by a file made in this
  ; one and looked for through the entry's name, which holds for any two names of one folder
  ; (another drive letter, short names, another case).
  ReadRegStr $0 HKCU "${VELMORA_UNINSTALL_KEY}" InstallLocation
  StrCpy $2 ""
  ${If} $0 != ""
    GetTempFileName $1 $INSTDIR
    ${GetFileName} $1 $2
    ${IfNot} ${FileExists} "$0\$2"
      StrCpy $2 ""
    ${EndIf}
    Delete $1
  ${EndIf}
  StrCpy $Cleanup $INSTDIR
  StrCpy $Parents ""
  ${If} $2 != ""
    ; Named as the entry names it, which is how the installer named the folders above it.
    StrCpy $Cleanup $0
    ReadRegStr $Parents HKCU "${VELMORA_UNINSTALL_KEY}" CreatedParentFolder
    DeleteRegKey HKCU "${VELMORA_UNINSTALL_KEY}"
    ; The key of the per-user uninstall entries exists only while there are some.
    DeleteRegKey /ifempty HKCU "${VELMORA_UNINSTALL_PARENT}"
  ${EndIf}

SectionEnd
