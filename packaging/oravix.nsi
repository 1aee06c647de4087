; Oravix's installer: per user, Simplified Chinese, no elevation.
;   makensis -INPUTCHARSET UTF8 -DVERSION=4.1.0 -DSTAGE=<folder with oravix.exe, 说明.txt, LICENSE.txt>
;            -DICON=<program.ico> -DLICENCE_PAGE=<text> -DOUTFILE=<setup.exe> packaging/oravix.nsi
; scripts/release.sh passes these. Everything it writes is under the user's profile and the
; current user's part of the registry; the uninstaller (uninstall.nsi, built here) removes
; exactly what it wrote.

; oravix.exe is x86-64 only, and so is the installer (it also runs where no 32-bit Wine is).
Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma
; Installed files keep the release's date (release.sh sets it), not the machine's clock.
SetDateSave on

!ifndef VERSION | STAGE | ICON | LICENCE_PAGE | OUTFILE
  !error "scripts/release.sh defines VERSION, STAGE, ICON, LICENCE_PAGE and OUTFILE"
!endif

!define PRODUCT "Oravix"
!define PUBLISHER "Oravix"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Oravix"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 安装"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Oravix"
InstallDirRegKey HKCU "${UNINST_KEY}" "InstallLocation"
ShowInstDetails nevershow

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${__FILEDIR__}/running.nsh"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_COMPONENTSPAGE_SMALLDESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\oravix.exe"
!define MUI_FINISHPAGE_RUN_TEXT "运行 Oravix"

!insertmacro MUI_PAGE_WELCOME
; The licence with its paragraphs unwrapped: the page wraps them to its own width.
!insertmacro MUI_PAGE_LICENSE "${LICENCE_PAGE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH

!insertmacro MUI_LANGUAGE "SimpChinese"

; The installer's own version information.
VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 安装程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Oravix 开发组"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "OriginalFilename" "oravix-${VERSION}-setup.exe"

; The uninstaller, a program of its own.
!tempfile UNINSTALLER
!makensis '-V2 -INPUTCHARSET UTF8 "-DVERSION=${VERSION}" "-DICON=${ICON}" "-DOUTFILE=${UNINSTALLER}" "${__FILEDIR__}/uninstall.nsi"' = 0

Function .onInit
  SetShellVarContext current
  !insertmacro RefuseWhileRunning "安装"
FunctionEnd

Section "Oravix 程序（必需）" SecMain
  SectionIn RO
  !insertmacro WaitWhileRunning "安装"
  SetOutPath "$INSTDIR"
  File "${STAGE}\oravix.exe"
  File "${STAGE}\说明.txt"
  File "${STAGE}\LICENSE.txt"
  ; Made by this build, at no fixed date: installed with none.
  SetDateSave off
  File "/oname=uninstall.exe" "${UNINSTALLER}"
  SetDateSave on
  CreateShortcut "$SMPROGRAMS\Oravix.lnk" "$INSTDIR\oravix.exe" "" "$INSTDIR\oravix.exe" 0

  WriteRegStr HKCU "${UNINST_KEY}" "DisplayName" "${PRODUCT}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINST_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINST_KEY}" "DisplayIcon" "$INSTDIR\oravix.exe,0"
  WriteRegStr HKCU "${UNINST_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINST_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINST_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINST_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINST_KEY}" "EstimatedSize" $0
SectionEnd

; Off unless chosen: a silent install (/S) leaves it out.
Section /o "开机时启动" SecStartup
  ; At logon only its notification-area icon shows, not the window.
  CreateShortcut "$SMSTARTUP\Oravix.lnk" "$INSTDIR\oravix.exe" "/hide" "$INSTDIR\oravix.exe" 0
SectionEnd

!insertmacro MUI_FUNCTION_DESCRIPTION_BEGIN
  !insertmacro MUI_DESCRIPTION_TEXT ${SecMain} "Oravix 程序、使用说明和许可证，以及“开始”菜单中的快捷方式。"
  !insertmacro MUI_DESCRIPTION_TEXT ${SecStartup} "登录 Windows 时自动启动 Oravix，只在通知区域显示图标（在“启动”文件夹中放一个快捷方式）。"
!insertmacro MUI_FUNCTION_DESCRIPTION_END

!delfile "${UNINSTALLER}"
