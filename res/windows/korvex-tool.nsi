; The Windows installer: per user, without administrator rights, into
; %LOCALAPPDATA%\Programs\korvex-tool, with a Start-menu entry and an
; uninstaller that takes away all it put there. scripts/package-windows.sh
; defines VERSION, OUTFILE and the two lists of files (FILES, REMOVE).
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user

!define KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\korvex-tool"

Name "korvex-tool ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\korvex-tool"
InstallDirRegKey HKCU "${KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "korvex-tool"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !include "${FILES}"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; The entry's working folder is the output folder at this point: the
  ; program's own, not the last catalogue's the list above went into.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\korvex-tool.lnk" "$INSTDIR\korvex-tool.exe"
  WriteRegStr HKCU "${KEY}" "DisplayName" "korvex-tool"
  WriteRegStr HKCU "${KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${KEY}" "DisplayIcon" "$INSTDIR\korvex-tool.exe"
  WriteRegStr HKCU "${KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${KEY}" "NoRepair" 1
SectionEnd

; Only what the installer put there: a folder the user chose that held other
; files keeps them. The backups in %LOCALAPPDATA%\korvex-tool are the user's
; and stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\korvex-tool.lnk"
  !include "${REMOVE}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${KEY}"
SectionEnd
