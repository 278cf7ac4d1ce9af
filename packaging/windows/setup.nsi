; SPDX-License-Identifier: MIT
; The Windows installer: a per-user install (no administrator rights) of the portable folder
; into %LOCALAPPDATA%\Programs\Velmora, with the Start-menu shortcuts "Velmora" and
; "Velmora 0.5", Uninstall.exe and an entry in "Apps and features".
;
; An install or upgrade replaces every file or none:
;   1. while Velmora runs from the install folder, nothing is touched (Retry / Cancel, or
;      exit code 2 when silent);
;   2. every new file is unpacked into .setup-new in the install folder;
;   3. each old file is moved into .setup-old and the new one moved into its place (moves
;      within one folder, which neither fill the disk nor copy);
;   4. only when every file is in place are the old ones deleted. A failure in 2 or 3 moves
;      the old files back, so the install is as it was, and the installer ends with a code
;      other than 0.
; Defined on the makensis command line besides those of common.nsh:
;   VELMORA_OUTFILE      the installer to write
;   VELMORA_UNINSTALLER  the Uninstall.exe made from uninstall.nsi
;   VELMORA_LICENSE      the licence text shown before the install
!include "${VELMORA_SOURCE_DIR}/common.nsh"
!include MUI2.nsh
!include FileFunc.nsh

Name "Velmora ${VELMORA_VERSION}"
OutFile "${VELMORA_OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Velmora"
InstallDirRegKey HKCU "${VELMORA_UNINSTALL_KEY}" InstallLocation
BrandingText "Velmora ${VELMORA_VERSION}"
VIAddVersionKey FileDescription "Velmora ${VELMORA_VERSION} Setup"

!define MUI_ICON "${VELMORA_ICON}"
!define MUI_ABORTWARNING
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${VELMORA_LICENSE}"
!define MUI_PAGE_CUSTOMFUNCTION_PRE SkipDirectoryOnUpgrade
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!define MUI_FINISHPAGE_RUN "$INSTDIR\velmora.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Velmora"
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_LANGUAGE English

Var Previous  ; the folder of the Velmora installed before, or empty
Var Created   ; 1 when this installer made the install folder
Var Made      ; the topmost of the folders above it that it made too, or empty
Var Stage     ; the new files, unpacked
Var Backup    ; the old files, moved aside
Var Phase     ; unpack, swap, or empty: what a failure has to undo
Var Failed    ; the file that could not be moved into place
Var Broken    ; the old files that could not be moved back

Function .onInit
  SetShellVarContext current
  ReadRegStr $Previous HKCU "${VELMORA_UNINSTALL_KEY}" InstallLocation
  ${If} $Previous != ""
  ${AndIf} ${FileExists} "$Previous\Uninstall.exe"
    ; An upgrade goes where the installed Velmora is, so that no second copy is left behind.
    ${If} $INSTDIR != $Previous
      ${If} ${Silent}
        SetErrorLevel 2
        Abort
      ${EndIf}
      MessageBox MB_OK|MB_ICONINFORMATION "Velmora is installed in $Previous: this setup replaces it there."
      StrCpy $INSTDIR $Previous
    ${EndIf}
  ${Else}
    StrCpy $Previous ""
  ${EndIf}
FunctionEnd

Function SkipDirectoryOnUpgrade
  ${If} $Previous != ""
    Abort
  ${EndIf}
FunctionEnd

!macro VelmoraMakeDirectory name
  CreateDirectory "$Stage\${name}"
  CreateDirectory "$Backup\${name}"
  CreateDirectory "$INSTDIR\${name}"
!macroend

!macro VelmoraUnpackFile name source
  File "/oname=$Stage\${name}" "${source}"
!macroend

!macro VelmoraSwapFile name source
  ${If} $Failed == ""
  ${AndIf} ${FileExists} "$INSTDIR\${name}"
    ClearErrors
    Rename "$INSTDIR\${name}" "$Backup\${name}"
    ${If} ${Errors}
      StrCpy $Failed "$INSTDIR\${name}"
    ${EndIf}
  ${EndIf}
  ${If} $Failed == ""
    ClearErrors
    Rename "$Stage\${name}" "$INSTDIR\${name}"
    ${If} ${Errors}
      StrCpy $Failed "$INSTDIR\${name}"
    ${EndIf}
  ${EndIf}
!macroend

; A file whose new version is no longer in .setup-new has been moved into place: it goes, and
; the old one, if there was one, comes back.
!macro VelmoraRestoreFile name source
  ${IfNot} ${FileExists} "$Stage\${name}"
    Delete "$INSTDIR\${name}"
  ${EndIf}
  ${If} ${FileExists} "$Backup\${name}"
    ClearErrors
    Rename "$Backup\${name}" "$INSTDIR\${name}"
    ${If} ${Errors}
      StrCpy $Broken "$Broken$\r$\n    ${name}"
    ${EndIf}
  ${EndIf}
!macroend

!macro VelmoraRemoveEmptyDirectory name
  RMDir "$INSTDIR\${name}"
!macroend

; Undoes what the failed job did; called once, from where the job failed or from
; .onInstFailed (a file that could not be unpacked).
Function Restore
  ${If} $Phase == swap
    StrCpy $Broken ""
    !insertmacro VELMORA_FILES VelmoraRestoreFile
    !insertmacro VelmoraRestoreFile Uninstall.exe ""
    ${If} $Broken != ""
      DetailPrint "Could not move back:$Broken"
      MessageBox MB_OK|MB_ICONSTOP "Setup could not move these files of the installed Velmora back into $INSTDIR:$Broken$\r$\n$\r$\nThey are in $Backup. Run setup again to install Velmora." /SD IDOK
    ${EndIf}
  ${EndIf}
  ${If} $Phase != ""
    RMDir /r $Stage
    ${If} $Broken == ""
      RMDir /r $Backup
    ${EndIf}
    ${If} $Created == 1
      !insertmacro VELMORA_DIRECTORIES_REVERSED VelmoraRemoveEmptyDirectory
      RMDir $INSTDIR
      Call RemoveMadeParents
    ${EndIf}
  ${EndIf}
  StrCpy $Phase ""
FunctionEnd

; Removes the folders above the install folder that this installer made, up to $Made, each
; only when it is empty.
Function RemoveMadeParents
  ${If} $Made != ""
    StrCpy $1 $INSTDIR
    ${Do}
      ${GetParent} $1 $1
      ClearErrors
      RMDir $1
      ${If} ${Errors}
      ${OrIf} $1 == $Made
      ${OrIf} $1 == ""
        ${Break}
      ${EndIf}
    ${Loop}
  ${EndIf}
FunctionEnd

Function .onInstFailed
  Call Restore
FunctionEnd

Section
  SetShellVarContext current
  !insertmacro VelmoraWaitUntilClosed installing 1

  StrCpy $Created 0
  StrCpy $Made ""
  ${IfNot} ${FileExists} "$INSTDIR\*.*"
    StrCpy $Created 1
    ; The folders above it that are missing too (a fresh Windows has no
    ; %LOCALAPPDATA%\Programs): the uninstaller removes them again.
    StrCpy $1 $INSTDIR
    ${Do}
      ${GetParent} $1 $1
      ${If} $1 == ""
      ${OrIf} ${FileExists} "$1\*.*"
        ${Break}
      ${EndIf}
      StrCpy $Made $1
    ${Loop}
  ${EndIf}
  StrCpy $Stage "$INSTDIR\.setup-new"
  StrCpy $Backup "$INSTDIR\.setup-old"
  ; What a setup that was stopped half-way (power cut, killed) left.
  RMDir /r $Stage
  RMDir /r $Backup

  StrCpy $Phase unpack
  SetDetailsPrint none
  SetOutPath $Stage
  SetDetailsPrint both
  CreateDirectory $Backup
  !insertmacro VELMORA_DIRECTORIES VelmoraMakeDirectory
  !insertmacro VELMORA_FILES VelmoraUnpackFile
  !insertmacro VelmoraUnpackFile Uninstall.exe "${VELMORA_UNINSTALLER}"
  ; The working folder must not be one that goes.
  SetOutPath $INSTDIR

  StrCpy $Phase swap
  StrCpy $Failed ""
  DetailPrint "Moving the new files into place"
  !insertmacro VELMORA_FILES VelmoraSwapFile
  !insertmacro VelmoraSwapFile Uninstall.exe ""
  ${If} $Failed != ""
    DetailPrint "Could not replace $Failed"
    Call Restore
    MessageBox MB_OK|MB_ICONSTOP "Setup could not replace $Failed. Velmora was left as it was." /SD IDOK
    SetErrorLevel 2
    Abort "Setup could not replace $Failed: nothing was changed."
  ${EndIf}
  StrCpy $Phase ""
  RMDir /r $Stage
  ClearErrors
  RMDir /r $Backup
  ${If} ${Errors}
    RMDir /r /REBOOTOK $Backup
  ${EndIf}

  ClearErrors
  CreateDirectory "${VELMORA_MENU}"
  CreateShortCut "${VELMORA_MENU}\Velmora.lnk" "$INSTDIR\velmora.exe"
  CreateShortCut "${VELMORA_MENU}\Velmora 0.5.lnk" "$INSTDIR\velmora-0.5.exe"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" DisplayName "Velmora"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" DisplayVersion "${VELMORA_VERSION}"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" Publisher "Velmora"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" URLInfoAbout "https://velmora.org/"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" DisplayIcon "$INSTDIR\velmora.exe"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" InstallLocation "$INSTDIR"
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" UninstallString '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" QuietUninstallString '"$INSTDIR\Uninstall.exe" /S'
  ${If} $Made != ""
    WriteRegStr HKCU "${VELMORA_UNINSTALL_KEY}" CreatedParentFolder "$Made"
  ${EndIf}
  WriteRegDWORD HKCU "${VELMORA_UNINSTALL_KEY}" EstimatedSize ${VELMORA_SIZE_KB}
  WriteRegDWORD HKCU "${VELMORA_UNINSTALL_KEY}" NoModify 1
  WriteRegDWORD HKCU "${VELMORA_UNINSTALL_KEY}" NoRepair 1
  ${If} ${Errors}
    MessageBox MB_OK|MB_ICONSTOP "Velmora's files are in $INSTDIR, but setup could not make its Start-menu entries or its entry in Apps and features. Run setup again." /SD IDOK
    SetErrorLevel 2
    Abort "The Start-menu entries or the entry in Apps and features are missing."
  ${EndIf}
SectionEnd
