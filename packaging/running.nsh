; Whether Oravix runs, for the installer and the uninstaller. A running copy holds oravix.exe
; open: its files could be neither replaced nor removed.
!include "LogicLib.nsh"

!define MAIN_CLASS "Oravix.MainWindow"

; Pushes 1 when a copy runs, else 0. A copy holds its single-instance object, the file mapping
; named by the bytes CE D2 B5 C4 B3 CC D0 F2 ("我的程序" in GBK), from its first window on; the
; window is asked for too, for a copy still making it. The name is passed as those bytes, as the
; program passes it, whatever the code page here.
Function OravixRuns
  Push $0
  Push $1
  Push $2
  StrCpy $2 0
  FindWindow $0 "${MAIN_CLASS}"
  ${If} $0 <> 0
    StrCpy $2 1
  ${Else}
    System::Call '*(&i1 0xCE, &i1 0xD2, &i1 0xB5, &i1 0xC4, &i1 0xB3, &i1 0xCC, &i1 0xD0, &i1 0xF2, &i1 0) p .r0'
    System::Call 'kernel32::OpenFileMappingA(i 4, i 0, p r0) p .r1'  ; FILE_MAP_READ
    System::Free $0
    ${If} $1 P<> 0
      System::Call 'kernel32::CloseHandle(p r1)'
      StrCpy $2 1
    ${EndIf}
  ${EndIf}
  StrCpy $0 $2
  Pop $2
  Pop $1
  Exch $0
FunctionEnd

; At the start: say so and end, with exit code 2 (also for /S, where no box is shown).
!macro RefuseWhileRunning what
  Call OravixRuns
  Exch $0
  ${If} $0 = 1
    MessageBox MB_OK|MB_ICONEXCLAMATION "Oravix 正在运行。请先退出它（右击通知区域的图标，选择退出程序），再${what}。" /SD IDOK
    SetErrorLevel 2
    Abort
  ${EndIf}
  Pop $0
!macroend

; Right before files are written or removed: a copy may have started while the pages were
; shown. Retry once it has quit, or cancel with exit code 2 (what /S does).
!macro WaitWhileRunning what
  ${Do}
    Call OravixRuns
    Exch $0
    ${If} $0 = 0
      Pop $0
      ${Break}
    ${EndIf}
    Pop $0
    ${If} ${Cmd} `MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Oravix 正在运行，现在无法${what}。$\r$\n$\r$\n请先退出它（右击通知区域的图标，选择退出程序），再点“重试”；点“取消”放弃${what}。" /SD IDCANCEL IDCANCEL`
      SetErrorLevel 2
      Abort
    ${EndIf}
  ${Loop}
!macroend
