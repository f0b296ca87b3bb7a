; The Windows installer: the program and the screensaver in Program Files, the screensaver
; also in the system folder, where the Screen Saver Settings list it, and a Start menu entry.
; A 64-bit installer, as the programs are: it runs where they run, with no 32-bit support,
; and a 64-bit process sees the real Program Files, System32 and registry, not the 32-bit
; views that Windows would redirect a 32-bit installer to.
; makensis is given /DSOURCE=<folder of the release files> /DOUTFILE=<installer>
; /DICON=<the program's .ico> /DVERSION=<major.minor>.
Target amd64-unicode
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chromaswirler"

Name "Chromaswirler"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
InstallDir "$PROGRAMFILES64\Chromaswirler"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

VIProductVersion "${VERSION}.0.0"
VIAddVersionKey "ProductName" "Chromaswirler"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Chromaswirler setup"
VIAddVersionKey "LegalCopyright" "Copyright 2026 Chromaswirler developers. MIT licence."

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Chromaswirler"
  ; For every user: the Start menu entry under ProgramData.
  SetShellVarContext all
  SetOutPath "$INSTDIR"
  File "${SOURCE}\chromaswirler.exe"
  File "${SOURCE}\chromaswirler.scr"
  File "${SOURCE}\README.md"
  File /r "${SOURCE}\licences"
  SetOutPath "$SYSDIR"
  File "${SOURCE}\chromaswirler.scr"
  SetOutPath "$INSTDIR"
  CreateShortCut "$SMPROGRAMS\Chromaswirler.lnk" "$INSTDIR\chromaswirler.exe"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Chromaswirler"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "Chromaswirler developers"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\chromaswirler.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
  SetShellVarContext all
  Delete "$SMPROGRAMS\Chromaswirler.lnk"
  Delete "$SYSDIR\chromaswirler.scr"
  Delete "$INSTDIR\chromaswirler.exe"
  Delete "$INSTDIR\chromaswirler.scr"
  Delete "$INSTDIR\README.md"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
