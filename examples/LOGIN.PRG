; LOGIN.PRG: logs in to a device on its serial console, runs one command
; there and shows the device's answer.
;
; The login name is written below. The password is asked for when the
; device wants it, so it is never kept in this file.
;
WMEM "PASSWORD"
WMEM "ANSWER"
;
; Let the line settle first. What the device shows when the line opens is
; kept, a login prompt it has shown already included.
TIME "2"
;
; WAITW looks through everything received, so the prompt counts however
; early it came. When it does not come within five seconds, the line after
; the WAITW is skipped and the program says so.
WAITW "#5,login:"
GOTO "LOGIN"
DISP "#13_#10_no login prompt from the device#13_#10_"
END "1"
;
LABEL "LOGIN"
SEND "alice#13_"
WAITW "#5,Password:"
GOTO "PASSWORD"
DISP "#13_#10_no password prompt from the device#13_#10_"
END "1"
;
; Ask here for the password and send it with a CR; then forget it.
LABEL "PASSWORD"
DISP "#13_#10_Password for alice at the device: "
INPUTWM "PASSWORD"
SENDWM "PASSWORD"
SEND "#13_"
MOVWM "PASSWORD,,'',,"
;
; The shell's prompt: the device's host name may be any three characters.
WWAITW "#5,alice@???:~$ "
GOTO "LOGGEDIN"
DISP "#13_#10_the device did not let alice in#13_#10_"
END "1"
;
LABEL "LOGGEDIN"
; Forget what came so far: from here on the received text is the answer.
INRST
; The answer may come in pieces; it is complete after a second of quiet.
RSSTI "100"
SEND "uptime#13_"
WAIT "5"
GOTO "ANSWERED"
DISP "#13_#10_no answer from the device#13_#10_"
END "1"
;
LABEL "ANSWERED"
RSSTI "35"               ; the usual quiet time again
SETINWM "ANSWER,A"       ; its first 255 characters
DISP "#13_#10_--- the device answered:#13_#10_"
PRINTWM "ANSWER"
END "1"
