; The Windows installer, compiled by scripts/package-windows.sh:
;   ISCC /DAppVersion=X.Y.Z /DStageDir=FOLDER /DOutputDir=FOLDER glimbrel.iss
; Per-user by default (no administrator needed, into the user's Programs folder); "Install
; for all users" or /ALLUSERS puts it into Program Files. The same AppId makes a newer
; installer upgrade in place. /AUTOUPGRADE=1 (given by the program's own update) starts the
; program again after a silent upgrade.

#ifndef AppVersion
  #error Give the version: /DAppVersion=X.Y.Z
#endif

[Setup]
AppId={{6F1C2B3A-7D4E-4A8B-9C21-5E3F0A9B7D64}
AppName=Glimbrel
AppVersion={#AppVersion}
AppVerName=Glimbrel {#AppVersion}
AppPublisher=Glimbrel developers
VersionInfoVersion={#AppVersion}
DefaultDirName={code:InstallRoot}\Glimbrel
DefaultGroupName=Glimbrel
DisableProgramGroupPage=yes
PrivilegesRequired=lowest
PrivilegesRequiredOverridesAllowed=dialog commandline
ArchitecturesAllowed=x64compatible
ArchitecturesInstallIn64BitMode=x64compatible
OutputDir={#OutputDir}
OutputBaseFilename=glimbrel-setup-{#AppVersion}
SetupIconFile={#StageDir}\glimbrel.ico
UninstallDisplayIcon={app}\glimbrel.exe
Compression=lzma2
SolidCompression=yes
WizardStyle=modern
; The program is ended by its own "quit" command below; the Restart Manager is not needed.
CloseApplications=no

[Tasks]
Name: "autostart"; Description: "Start Glimbrel when I sign in to Windows"; Flags: unchecked

[Files]
Source: "{#StageDir}\*"; DestDir: "{app}"; Flags: ignoreversion recursesubdirs

[Icons]
Name: "{autoprograms}\Glimbrel"; Filename: "{app}\glimbrel.exe"
Name: "{autoprograms}\Uninstall Glimbrel"; Filename: "{uninstallexe}"

[Registry]
Root: HKA; Subkey: "Software\Microsoft\Windows\CurrentVersion\Run"; ValueType: string; \
  ValueName: "Glimbrel"; ValueData: """{app}\glimbrel.exe"""; Tasks: autostart; \
  Flags: uninsdeletevalue

[Run]
Filename: "{app}\glimbrel.exe"; Description: "Start Glimbrel"; \
  Flags: nowait postinstall skipifsilent
Filename: "{app}\glimbrel.exe"; Flags: nowait; Check: IsAutoUpgrade

[Code]
const
  RunningMutex = 'GlimbrelRunning';

// Where {autopf} points, spelt out: Wine has no per-user Programs folder of its own to give
// for it, and the installer would stop there.
function InstallRoot(Param: String): String;
begin
  if IsAdminInstallMode then
    Result := ExpandConstant('{commonpf}')
  else
    Result := ExpandConstant('{localappdata}\Programs');
end;

function IsAutoUpgrade: Boolean;
begin
  Result := ExpandConstant('{param:AUTOUPGRADE|0}') = '1';
end;

// Asks a running copy to quit and waits up to 15 s for it to end, so that its files can be
// replaced or removed. Empty when none runs any more, else the reason for the message.
function EndRunningCopy(const AppExe: String): String;
var
  Code, Waited: Integer;
begin
  Result := '';
  if not CheckForMutexes(RunningMutex) then
    exit;
  if FileExists(AppExe) then
    Exec(AppExe, 'quit', '', SW_HIDE, ewWaitUntilTerminated, Code);
  Waited := 0;
  while CheckForMutexes(RunningMutex) and (Waited < 15000) do
  begin
    Sleep(100);
    Waited := Waited + 100;
  end;
  if CheckForMutexes(RunningMutex) then
    Result := 'Glimbrel is still running. Quit it from its tray menu, then try again.';
end;

function PrepareToInstall(var NeedsRestart: Boolean): String;
begin
  Result := EndRunningCopy(ExpandConstant('{app}\glimbrel.exe'));
end;

function InitializeUninstall: Boolean;
var
  Failure: String;
begin
  Failure := EndRunningCopy(ExpandConstant('{app}\glimbrel.exe'));
  Result := Failure = '';
  if not Result then
    SuppressibleMsgBox(Failure, mbError, MB_OK, IDOK);
end;
