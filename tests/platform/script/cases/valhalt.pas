program valhalt;
uses SysUtils;
var n, code: Integer; d: Double; s: string;
begin
  Val('123', n, code); WriteLn(n, ' ', code);
  Val('12a', n, code); WriteLn(code);
  Val('3.25', d, code); WriteLn(d:0:2, ' ', code);
  Str(42, s); WriteLn(s + '!');
  WriteLn('before');
  Halt(0);
  WriteLn('after');
end.
