; The Windows installer: per user by default, for all users with /AllUsers.
;   setup.exe [/S] [/AllUsers] [/D=FOLDER]
; The build (packaging/CMakeLists.txt) defines on makensis' command line:
; VERSION (the project's), ARCH (win64 or win32), STAGE (the folder of the
; files as installed), ICON and OUTFILE.

!ifdef VERSION & ARCH & STAGE & ICON & OUTFILE
!else
  !error "makensis needs -DVERSION= -DARCH= -DSTAGE= -DICON= -DOUTFILE="
!endif
!include MUI2.nsh
!include FileFunc.nsh
!include LogicLib.nsh
!include WordFunc.nsh
!include x64.nsh

!define PRODUCT "Vidmend"
!define PUBLISHER "The Vidmend authors"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Vidmend"
!define AUTOPLAY_KEY "Software\Microsoft\Windows\CurrentVersion\Explorer\AutoplayHandlers"
!define AUTOPLAY_HANDLER "VidmendCopyRecordingsOnArrival"
!define AUTOPLAY_PROGID "Vidmend.CardArrival"
!define UNINSTALLER "uninstall.exe"

Name "${PRODUCT}"
OutFile "${OUTFILE}"
; The 64-bit programs come in a 64-bit installer.
!if ${ARCH} == win64
  Target amd64-unicode
!else
  Target x86-unicode
!endif
SetCompressor /SOLID lzma
; Elevation is asked for only where /AllUsers needs it (see RequireAdministrator).
RequestExecutionLevel user
ManifestDPIAware true
BrandingText "${PRODUCT} ${VERSION}"

VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "${PRODUCT}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "${PRODUCT} ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}, MIT license"

Var allUsers  ; 1 with /AllUsers: Program Files, HKLM, the common Start menu
Var scopeText ; for whom, as the welcome page tells it

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_WELCOMEPAGE_TEXT "Setup will install ${PRODUCT} ${VERSION} $scopeText$\r$\n$\r$\n\
  ${PRODUCT} copies the recordings of a camcorder card to a folder of yours, named after their \
  recording time.$\r$\n$\r$\nClick Next to continue."
!define MUI_FINISHPAGE_RUN "$INSTDIR\Vidmend.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Vidmend"

!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\LICENSE.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

; The files installed, each named once: the installer puts them, the
; uninstaller removes them and nothing else of the folder.
!macro InstalledFiles action
  !insertmacro ${action} "Vidmend.exe"
  !insertmacro ${action} "vidmend-cli.exe"
  !insertmacro ${action} "README.txt"
  !insertmacro ${action} "LICENSE.txt"
!macroend
!macro PutFile name
  File "${STAGE}\${name}"
!macroend
!macro RemoveFile name
  Delete "$INSTDIR\${name}"
!macroend

; /AllUsers from the command line, and the context (folders, registry root)
; and registry view that go with it.
!macro TakeContext prefix
  StrCpy $allUsers 0
  ${GetParameters} $R0
  ClearErrors
  ${${prefix}GetOptions} $R0 "/AllUsers" $R1
  ${IfNot} ${Errors}
    StrCpy $allUsers 1
  ${EndIf}
  !if ${ARCH} == win64
    SetRegView 64
  !endif
  ${If} $allUsers == 1
    SetShellVarContext all
    StrCpy $scopeText "for every user of this computer."
  ${Else}
    SetShellVarContext current
    StrCpy $scopeText "for you alone; it needs no administrator rights. (To install it for every user, start Setup with /AllUsers.)"
  ${EndIf}
!macroend

; Installing for all users needs an administrator: without one, the same
; command runs again elevated (Windows asks) and this one ends.
!macro RequireAdministrator program
  ${If} $allUsers == 1
    UserInfo::GetAccountType
    Pop $R2
    ${If} $R2 != "Admin"
      ${GetParameters} $R0
      ClearErrors
      ExecShell "runas" "${program}" "$R0"
      ${If} ${Errors}
        MessageBox MB_ICONSTOP "Installing for all users needs an administrator." /SD IDOK
      ${EndIf}
      SetErrorLevel 740  ; ERROR_ELEVATION_REQUIRED: the elevated run takes over
      Quit
    ${EndIf}
  ${EndIf}
!macroend

; The programs of an install cannot be replaced or removed while they run
; (Windows keeps a running program's file): asked to close them, or the
; setup ends with status 2 and changes nothing. Silent, it ends at once.
!macro DefineProgramsClosed prefix
  Function ${prefix}ProgramsClosed
    retry:
    StrCpy $R0 ""
    ${ForEach} $R1 0 1 + 1
      ${If} $R1 == 0
        StrCpy $R2 "Vidmend.exe"
      ${Else}
        StrCpy $R2 "vidmend-cli.exe"
      ${EndIf}
      ${If} ${FileExists} "$INSTDIR\$R2"
        ClearErrors
        FileOpen $R3 "$INSTDIR\$R2" a
        ${If} ${Errors}
          StrCpy $R0 "$INSTDIR\$R2"
        ${Else}
          FileClose $R3
        ${EndIf}
      ${EndIf}
    ${Next}
    ${If} $R0 != ""
      MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "$R0 is in use. Close Vidmend and any \
        vidmend-cli window, then click Retry." /SD IDCANCEL IDRETRY retry
      SetErrorLevel 2
      Quit
    ${EndIf}
  FunctionEnd
!macroend
!insertmacro DefineProgramsClosed ""
!insertmacro DefineProgramsClosed "un."

Function .onInit
  !if ${ARCH} == win64
    ${IfNot} ${RunningX64}
      MessageBox MB_ICONSTOP "This is Vidmend for 64-bit Windows. Install vidmend-${VERSION}-win32-setup.exe instead." /SD IDOK
      Abort
    ${EndIf}
  !endif
  !insertmacro TakeContext ""
  !insertmacro RequireAdministrator "$EXEPATH"
  ; One setup at a time: two would write the same files and keys.
  System::Call 'kernel32::CreateMutex(p 0, i 0, t "VidmendSetup") p .R0 ?e'
  Pop $R1
  ${If} $R1 == 183  ; ERROR_ALREADY_EXISTS
    MessageBox MB_ICONSTOP "Vidmend Setup is running already." /SD IDOK
    SetErrorLevel 2
    Quit
  ${EndIf}
  ; An older release over a newer one only when asked for: silent, never.
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "DisplayVersion"
  ${If} $R0 != ""
    ${VersionCompare} "$R0" "${VERSION}" $R1
    ${If} $R1 == 1
      MessageBox MB_YESNO|MB_ICONQUESTION "Vidmend $R0 is installed, which is newer than \
        ${VERSION}. Replace it with the older ${VERSION}?" /SD IDNO IDYES older
      SetErrorLevel 2
      Quit
      older:
    ${EndIf}
  ${EndIf}
  ; /D= sets the folder; else an earlier install's, else the default.
  ${If} $INSTDIR == ""
    ReadRegStr $INSTDIR SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${EndIf}
  ${If} $INSTDIR == ""
    ${If} $allUsers == 1
      !if ${ARCH} == win64
        StrCpy $INSTDIR "$PROGRAMFILES64\${PRODUCT}"
      !else
        StrCpy $INSTDIR "$PROGRAMFILES\${PRODUCT}"
      !endif
    ${Else}
      StrCpy $INSTDIR "$LOCALAPPDATA\Programs\${PRODUCT}"
    ${EndIf}
  ${EndIf}
FunctionEnd

; An earlier install in another folder is removed first, so that one entry
; and one set of files remain.
Function RemoveEarlierElsewhere
  ReadRegStr $R0 SHCTX "${UNINSTALL_KEY}" "InstallLocation"
  ${If} $R0 == ""
  ${OrIf} $R0 == $INSTDIR
    Return
  ${EndIf}
  StrCpy $R1 ""
  ${If} $allUsers == 1
    StrCpy $R1 " /AllUsers"
  ${EndIf}
  ${If} ${FileExists} "$R0\${UNINSTALLER}"
    ; _? runs it in place and waits for it.
    ExecWait '"$R0\${UNINSTALLER}" /S$R1 _?=$R0' $R2
    ${If} $R2 != 0
      MessageBox MB_ICONSTOP "The earlier install in $R0 could not be removed (status $R2): \
        close Vidmend and run Setup again." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    Delete "$R0\${UNINSTALLER}"
    RMDir "$R0"
  ${EndIf}
FunctionEnd

Section "Vidmend"
  Call ProgramsClosed
  Call RemoveEarlierElsewhere
  SetOutPath "$INSTDIR"
  SetOverwrite on
  !insertmacro InstalledFiles PutFile
  WriteUninstaller "$INSTDIR\${UNINSTALLER}"

  CreateShortcut "$SMPROGRAMS\${PRODUCT}.lnk" "$INSTDIR\Vidmend.exe" "" "$INSTDIR\Vidmend.exe" 0 \
    SW_SHOWNORMAL "" "Copy camcorder recordings from a card, named after their recording time"
  ; Beside it, a command prompt in the installed folder that starts with the
  ; command line's help (the working folder is the out path).
  CreateShortcut "$SMPROGRAMS\${PRODUCT} command line.lnk" "$SYSDIR\cmd.exe" \
    '/k vidmend-cli.exe --help' "$INSTDIR\vidmend-cli.exe" 0 SW_SHOWNORMAL "" \
    "vidmend-cli, the command line of Vidmend"

  ; Offered when a card with video goes in: the dialog, started with the card's folder.
  WriteRegStr SHCTX "Software\Classes\${AUTOPLAY_PROGID}" "" "Vidmend camcorder card"
  WriteRegStr SHCTX "Software\Classes\${AUTOPLAY_PROGID}\DefaultIcon" "" "$INSTDIR\Vidmend.exe,0"
  WriteRegStr SHCTX "Software\Classes\${AUTOPLAY_PROGID}\shell\open\command" "" \
    '"$INSTDIR\Vidmend.exe" "%1"'
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}" "Action" "Copy the recordings"
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}" "Provider" "${PRODUCT}"
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}" "DefaultIcon" "$INSTDIR\Vidmend.exe,0"
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}" "InvokeProgID" "${AUTOPLAY_PROGID}"
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}" "InvokeVerb" "open"
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\EventHandlers\PlayVideoFilesOnArrival" "${AUTOPLAY_HANDLER}" ""
  WriteRegStr SHCTX "${AUTOPLAY_KEY}\EventHandlers\MixedContentOnArrival" "${AUTOPLAY_HANDLER}" ""

  ; The entry of "Installed apps".
  StrCpy $R0 ""
  ${If} $allUsers == 1
    StrCpy $R0 " /AllUsers"
  ${EndIf}
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Vidmend.exe,0"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\${UNINSTALLER}"$R0'
  WriteRegStr SHCTX "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\${UNINSTALLER}" /S$R0'
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $R1 $R2 $R3
  WriteRegDWORD SHCTX "${UNINSTALL_KEY}" "EstimatedSize" $R1
SectionEnd

Function un.onInit
  !insertmacro TakeContext "un."
  !insertmacro RequireAdministrator "$INSTDIR\${UNINSTALLER}"
FunctionEnd

; Removes what the installer put, and only that: a folder chosen with /D may
; hold files of the user's. The settings under HKCU\Software\VidmendByQuillon
; stay, for a later install to find.
Section "Uninstall"
  Call un.ProgramsClosed
  !insertmacro InstalledFiles RemoveFile
  Delete "$INSTDIR\${UNINSTALLER}"
  RMDir "$INSTDIR"
  Delete "$SMPROGRAMS\${PRODUCT}.lnk"
  Delete "$SMPROGRAMS\${PRODUCT} command line.lnk"

  DeleteRegValue SHCTX "${AUTOPLAY_KEY}\EventHandlers\PlayVideoFilesOnArrival" "${AUTOPLAY_HANDLER}"
  DeleteRegValue SHCTX "${AUTOPLAY_KEY}\EventHandlers\MixedContentOnArrival" "${AUTOPLAY_HANDLER}"
  DeleteRegKey /ifempty SHCTX "${AUTOPLAY_KEY}\EventHandlers\PlayVideoFilesOnArrival"
  DeleteRegKey /ifempty SHCTX "${AUTOPLAY_KEY}\EventHandlers\MixedContentOnArrival"
  DeleteRegKey SHCTX "${AUTOPLAY_KEY}\Handlers\${AUTOPLAY_HANDLER}"
  DeleteRegKey SHCTX "Software\Classes\${AUTOPLAY_PROGID}"
  DeleteRegKey SHCTX "${UNINSTALL_KEY}"
SectionEnd
