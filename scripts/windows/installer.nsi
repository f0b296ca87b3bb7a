; The Windows installer: the program and the screensaver in Program Files, the screensaver
; also in the system folder, where the Screen Saver Settings list it. makensis is given
; /DSOURCE=<folder of the release files> /DOUTFILE=<installer>.
Unicode true
!include "x64.nsh"

Name "Chromaswirler"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\Chromaswirler"
RequestExecutionLevel admin
SetCompressor /SOLID lzma

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Chromaswirler"
  ${DisableX64FSRedirection}
  SetOutPath "$INSTDIR"
  File "${SOURCE}\chromaswirler.exe"
  File "${SOURCE}\chromaswirler.scr"
  File "${SOURCE}\README.md"
  File /r "${SOURCE}\licences"
  SetOutPath "$SYSDIR"
  File "${SOURCE}\chromaswirler.scr"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chromaswirler" "DisplayName" "Chromaswirler"
  WriteRegStr HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chromaswirler" "UninstallString" '"$INSTDIR\uninstall.exe"'
SectionEnd

Section "Uninstall"
  ${DisableX64FSRedirection}
  Delete "$SYSDIR\chromaswirler.scr"
  Delete "$INSTDIR\chromaswirler.exe"
  Delete "$INSTDIR\chromaswirler.scr"
  Delete "$INSTDIR\README.md"
  RMDir /r "$INSTDIR\licences"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "Software\Microsoft\Windows\CurrentVersion\Uninstall\Chromaswirler"
SectionEnd
