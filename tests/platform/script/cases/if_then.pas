program if_then;
{$mode delphi}
uses SysUtils, StrUtils, Math;
var s: string; i: Integer; d: Double;
begin
  s := IfThen(True, 'sim', 'nao') + IfThen(False, 'x', 'y') + IfThen(False, 'z') + '|';
  WriteLn(s);
  i := IfThen(3 > 2, 10, 20);
  d := IfThen(False, 1.5, 2.5);
  WriteLn(i, ' ', d:0:1, ' ', IfThen(False, 7));
end.
