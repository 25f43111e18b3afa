@ECHO OFF
REM QUORVEL.BAT: quorvel for a BBS inside DOSBox, run on the host by dosbridge.
REM
REM   QUORVEL C:\BBS\QUORVEL.CTL [node]
REM
REM Put it where the BBS finds QUORVEL.EXE (from a batch file: CALL QUORVEL).
REM C:\BRIDGE is the directory that dosbridge watches: the host directory
REM named first on its command line. It leaves NODEn.REQ there with the
REM control file's name and waits for the answer NODEn.COM, which ends with
REM quorvel's exit code: after it, ERRORLEVEL is that code. With several
REM nodes, give each its node number, so that each waits for its own answer.
REM
REM DOSBox sees a change that the host made to a drive only after RESCAN;
REM under another DOS (dosemu2, a real PC on a network drive) remove the two
REM RESCAN lines.
RESCAN >NUL
IF EXIST C:\BRIDGE\NODE%2.COM DEL C:\BRIDGE\NODE%2.COM >NUL
IF EXIST C:\BRIDGE\NODE%2.REQ DEL C:\BRIDGE\NODE%2.REQ >NUL
ECHO %1>C:\BRIDGE\NODE%2.NEW
REN C:\BRIDGE\NODE%2.NEW NODE%2.REQ
:WAIT
RESCAN >NUL
IF NOT EXIST C:\BRIDGE\NODE%2.COM GOTO WAIT
C:\BRIDGE\NODE%2.COM
