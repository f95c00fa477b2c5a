; The Windows installer of vornex (makensis, Debian's nsis; scripts/release makes it):
; vornex.exe, its README, licence and sample bank in Program Files (64-bit), that folder
; on the user's PATH, a Start-menu entry that opens a Command Prompt in the user's
; Documents folder, and an uninstaller, listed in Add/Remove Programs, that takes all of
; it away again, the PATH entry included. The PATH, the Start-menu entry and the uninstall
; key are the installing user's own (HKCU), so the uninstaller, which only that user is
; offered, always finds the PATH entry it has to remove.
;
; Defined on the command line (-D): VERSION, STAGE (the folder with the four files) and
; OUTFILE (the installer's path).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma

!include LogicLib.nsh
!include WinMessages.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vornex"
!define SHORTCUT_FOLDER "$SMPROGRAMS\Vornex"
!define SHORTCUT "${SHORTCUT_FOLDER}\Vornex Command Prompt.lnk"

Name "Vornex ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Vornex"
RequestExecutionLevel admin
ShowInstDetails show
ShowUninstDetails show
VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Vornex"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Vornex ${VERSION} Setup"
VIAddVersionKey "LegalCopyright" "The Vornex developers, MIT licence"

Page license
Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles
LicenseData "${STAGE}\LICENSE.txt"

; The user's PATH as the registry keeps it, read into $0; $1 is 0 when the value cannot be
; changed safely. NSIS reads a string of at most NSIS_MAX_STRLEN characters: a longer value
; comes back empty, with the error flag, as a missing one does, and written back it would
; lose every other entry of the user's. So when the read fails and yet a value named Path
; is there, or the string read is as long as NSIS's strings, the PATH is left as it is.
!macro READ_USER_PATH un
  Function ${un}ReadUserPath
    StrCpy $1 1
    ClearErrors
    ReadRegStr $0 HKCU "Environment" "Path"
    ${If} ${Errors}
      StrCpy $0 ""
      StrCpy $2 0
      ${Do}
        ClearErrors
        EnumRegValue $3 HKCU "Environment" $2
        ${If} ${Errors}
        ${OrIf} $3 == ""
          ${Break}
        ${EndIf}
        ${If} $3 == "Path"
          StrCpy $1 0
          ${Break}
        ${EndIf}
        IntOp $2 $2 + 1
      ${Loop}
    ${EndIf}
    StrLen $2 $0
    IntOp $3 ${NSIS_MAX_STRLEN} - 2
    ${If} $2 >= $3
      StrCpy $1 0
    ${EndIf}
  FunctionEnd

  ; $0 without every entry that names the install folder (with or without a closing "\",
  ; in any case), the others kept in their order, empty ones too, so that a PATH is given
  ; back as it was; the result in $0, and $R0 1 when an entry was taken out, else 0.
  Function ${un}PathWithoutInstallFolder
    StrCpy $4 ""  ; the entries kept
    StrCpy $5 ""  ; the entry being read
    StrCpy $6 0   ; the position
    StrLen $7 $0
    StrCpy $R0 0
    StrCpy $R1 0  ; whether an entry is kept yet
    ${Do}
      ${If} $6 >= $7
        StrCpy $8 ";"
      ${Else}
        StrCpy $8 $0 1 $6
      ${EndIf}
      ${If} $8 == ";"
        ${If} $5 == "$INSTDIR"
        ${OrIf} $5 == "$INSTDIR\"
          StrCpy $R0 1
        ${ElseIf} $R1 == 0
          StrCpy $4 $5
          StrCpy $R1 1
        ${Else}
          StrCpy $4 "$4;$5"
        ${EndIf}
        StrCpy $5 ""
      ${Else}
        StrCpy $5 "$5$8"
      ${EndIf}
      IntOp $6 $6 + 1
    ${LoopUntil} $6 > $7
    StrCpy $0 $4
  FunctionEnd

  ; Writes $0 as the user's PATH (none when empty) and tells the running programs, Explorer
  ; above all, so that a Command Prompt opened from now on has it.
  Function ${un}WriteUserPath
    ${If} $0 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" $0
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=5000
  FunctionEnd
!macroend
!insertmacro READ_USER_PATH ""
!insertmacro READ_USER_PATH "un."

Section "Vornex"
  SetOutPath "$INSTDIR"
  File "${STAGE}\vornex.exe"
  File "${STAGE}\README.txt"
  File "${STAGE}\LICENSE.txt"
  File "${STAGE}\earth-science.txt"
  WriteUninstaller "$INSTDIR\uninstall.exe"

  ; The folder goes at the end of the user's PATH, once: an entry a former install left is
  ; not added again. A PATH that the entry would make too long for NSIS's strings is left
  ; as it is too.
  Call ReadUserPath
  StrLen $2 $0
  StrLen $3 "$INSTDIR"
  IntOp $2 $2 + $3
  IntOp $2 $2 + 1
  IntOp $3 ${NSIS_MAX_STRLEN} - 2
  StrCpy $9 $0
  Call PathWithoutInstallFolder
  ${If} $R0 == 1
    ; already on it
  ${ElseIf} $1 == 1
  ${AndIf} $2 < $3
    ; Added to the PATH as it is, so that taking the entry out gives it back byte for
    ; byte, even one that ends in ";".
    ${If} $9 == ""
      StrCpy $0 "$INSTDIR"
    ${Else}
      StrCpy $0 "$9;$INSTDIR"
    ${EndIf}
    Call WriteUserPath
  ${Else}
    DetailPrint "Your PATH is too long to be changed here: add $INSTDIR to it yourself."
  ${EndIf}

  ; A Command Prompt in the user's Documents folder, the shortcut's working folder, where
  ; the banks and papers are kept.
  SetShellVarContext current
  CreateDirectory "${SHORTCUT_FOLDER}"
  SetOutPath "$DOCUMENTS"
  CreateShortCut "${SHORTCUT}" "$SYSDIR\cmd.exe" '/k ""$INSTDIR\vornex.exe" --version"' \
    "$INSTDIR\vornex.exe" 0 SW_SHOWNORMAL "" "A Command Prompt for Vornex, in Documents"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Vornex ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Vornex developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\vornex.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  SectionGetSize 0 $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0
SectionEnd

; What the installer put in place, and nothing else: papers, banks and work files in the
; user's folders stay.
Section "Uninstall"
  Delete "$INSTDIR\vornex.exe"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\LICENSE.txt"
  Delete "$INSTDIR\earth-science.txt"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"

  Call un.ReadUserPath
  ${If} $1 == 1
    Call un.PathWithoutInstallFolder
    ${If} $R0 == 1
      Call un.WriteUserPath
    ${EndIf}
  ${Else}
    DetailPrint "Your PATH is too long to be changed here: take $INSTDIR out of it yourself."
  ${EndIf}

  SetShellVarContext current
  Delete "${SHORTCUT}"
  RMDir "${SHORTCUT_FOLDER}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
