; Oravix's uninstaller, uninstall.exe in the install folder; oravix.nsi builds it and installs it.
;   makensis -INPUTCHARSET UTF8 -DVERSION=4.1.0 -DICON=<program.ico> -DOUTFILE=<uninstall.exe> packaging/uninstall.nsi
; A plain NSIS program, not NSIS's own uninstaller: that one hands over to a copy of itself in
; %TEMP% and exits 0 at once, so a script never hears that it refused, and the copy stays in
; %TEMP% until a reboot. This one does the work itself and exits with its answer: 0 removed,
; 2 refused or cancelled (Oravix runs). Its own file and the folder it is in can only go once it
; has exited: a copy of it in a folder of %TEMP%, started by cmd.exe, waits for that, removes
; them, and cmd.exe removes the copy and its folder when it has ended.
;   uninstall.exe [/S]

Target amd64-unicode
ManifestDPIAware true
RequestExecutionLevel user
SetCompressor /SOLID lzma

!ifndef VERSION | ICON | OUTFILE
  !error "oravix.nsi defines VERSION, ICON and OUTFILE"
!endif

!define PRODUCT "Oravix"
!define UNINST_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Oravix"

Name "${PRODUCT}"
Caption "${PRODUCT} ${VERSION} 卸载"
BrandingText "${PRODUCT} ${VERSION}"
OutFile "${OUTFILE}"
ShowInstDetails nevershow
InstallButtonText "卸载(&U)"

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "LogicLib.nsh"
!include "${__FILEDIR__}/running.nsh"

!define MUI_ICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_ABORTWARNING_TEXT "确实要退出 Oravix 卸载程序吗？"

!define MUI_WELCOMEPAGE_TITLE "卸载 Oravix"
!define MUI_WELCOMEPAGE_TEXT "将从你的计算机中删除 Oravix：$\r$\n$\r$\n$INSTDIR$\r$\n$\r$\n以及“开始”菜单和“开机时启动”中的快捷方式。你放进这个文件夹的其他文件会保留。$\r$\n$\r$\n点“卸载(U)”开始。"
!insertmacro MUI_PAGE_WELCOME
!define MUI_PAGE_HEADER_TEXT "正在卸载"
!define MUI_PAGE_HEADER_SUBTEXT "正在从你的计算机中删除 Oravix，请稍候。"
!define MUI_INSTFILESPAGE_FINISHHEADER_TEXT "卸载已完成"
!define MUI_INSTFILESPAGE_FINISHHEADER_SUBTEXT "Oravix 已从你的计算机中删除。"
!define MUI_INSTFILESPAGE_ABORTHEADER_TEXT "卸载已中止"
!define MUI_INSTFILESPAGE_ABORTHEADER_SUBTEXT "Oravix 没有被删除。"
!insertmacro MUI_PAGE_INSTFILES

!insertmacro MUI_LANGUAGE "SimpChinese"

VIProductVersion "${VERSION}.0"
VIFileVersion "${VERSION}.0"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductName" "${PRODUCT}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "CompanyName" "Oravix"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileDescription" "${PRODUCT} 卸载程序"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "LegalCopyright" "Oravix 开发组"
VIAddVersionKey /LANG=${LANG_SIMPCHINESE} "OriginalFilename" "uninstall.exe"

; The copy in %TEMP%, given /AFTER=<id of the uninstaller that started it> /D=<install folder>:
; once that uninstaller has exited, its file and the emptied folders go. An id the system has
; given to another program since is told apart by the program's file.
Function RemoveAfterExit
  Exch $0
  Push $1
  Push $2
  System::Call 'kernel32::OpenProcess(i 0x00101000, i 0, i r0) p .r0'  ; SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION
  ${If} $0 P<> 0
    System::Call 'kernel32::QueryFullProcessImageNameW(p r0, i 0, w .r1, *i ${NSIS_MAX_STRLEN}) i .r2'
    ${If} $2 <> 0
    ${AndIf} $1 == "$INSTDIR\uninstall.exe"
      System::Call 'kernel32::WaitForSingleObject(p r0, i -1)'
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
  ${EndIf}
  Delete "$INSTDIR\uninstall.exe"
  ; Only when empty: files the user put there stay.
  RMDir "$INSTDIR"
  RMDir "$LOCALAPPDATA\Programs"
  Pop $2
  Pop $1
  Pop $0
FunctionEnd

Function .onInit
  SetShellVarContext current
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/AFTER=" $R1
  ${IfNot} ${Errors}
    SetSilent silent
    Push $R1
    Call RemoveAfterExit
    Quit
  ${EndIf}
  ; What it removes is the folder it is in.
  ${GetParent} "$EXEPATH" $INSTDIR
  !insertmacro RefuseWhileRunning "卸载"
FunctionEnd

Section "-Remove"
  !insertmacro WaitWhileRunning "卸载"
  Delete "$SMSTARTUP\Oravix.lnk"
  Delete "$SMPROGRAMS\Oravix.lnk"
  Delete "$INSTDIR\oravix.exe"
  Delete "$INSTDIR\说明.txt"
  Delete "$INSTDIR\LICENSE.txt"
  DeleteRegKey HKCU "${UNINST_KEY}"
SectionEnd

; Called once the window is closed (or at once with /S), right before this process exits.
Function .onInstSuccess
  GetTempFileName $0
  Delete $0
  CreateDirectory $0
  CopyFiles /SILENT "$EXEPATH" "$0\uninstall.exe"
  System::Call 'kernel32::GetCurrentProcessId() i .r1'
  ReadEnvStr $2 COMSPEC
  ; start /wait: cmd.exe removes the copy only after it has ended.
  ExecShell "" "$2" '/d /c start "" /wait "$0\uninstall.exe" /AFTER=$1 /D=$INSTDIR & del /f /q "$0\uninstall.exe" & rd "$0"' SW_HIDE
FunctionEnd
