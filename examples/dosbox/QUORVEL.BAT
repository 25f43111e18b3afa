@ECHO OFF
REM QUORVEL.BAT: quorvel for a BBS inside DOSBox, run on the host by dosbridge.
REM
REM   QUORVEL C:\BBS\QUORVEL.CTL [node]
REM
REM Put it where the BBS finds QUORVEL.EXE (from a batch file: CALL QUORVEL).
REM \BRIDGE, on the drive that is current when the BBS starts it (C:\BRIDGE
REM for a BBS in C:\BBS), is the directory that dosbridge watches: the host
REM directory named first on its command line. It leaves NODEn.REQ there
REM with the control file's name and waits for the answer NODEn.COM, which
REM ends with quorvel's exit code: after it, ERRORLEVEL is that code. With
REM several nodes, give each its node number, so that each waits for its
REM own answer.
REM
REM DOSBox sees a change that the host made to a drive only after RESCAN,
REM which rescans the current drive: hence \BRIDGE without a drive letter.
REM Under another DOS (dosemu2, a real PC on a network drive) remove the two
REM RESCAN lines.
RESCAN >NUL
IF EXIST \BRIDGE\NODE%2.COM DEL \BRIDGE\NODE%2.COM >NUL
IF EXIST \BRIDGE\NODE%2.REQ DEL \BRIDGE\NODE%2.REQ >NUL
ECHO %1>\BRIDGE\NODE%2.NEW
REN \BRIDGE\NODE%2.NEW NODE%2.REQ
:WAIT
RESCAN >NUL
IF NOT EXIST \BRIDGE\NODE%2.COM GOTO WAIT
\BRIDGE\NODE%2.COM
