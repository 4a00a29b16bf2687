program building;
{ String building by appending, in loops and through routines. }
uses SysUtils;
var
  s, t: string;
  i: Integer;
  parts: array of string;

function Join(const items: array of string; const sep: string): string;
var k: Integer;
begin
  Result := '';
  for k := 0 to High(items) do
  begin
    if k > 0 then Result := Result + sep;
    Result := Result + items[k];
  end;
end;

begin
  s := '';
  for i := 1 to 1000 do s := s + Chr(Ord('a') + i mod 26);
  WriteLn(Length(s), ' ', Copy(s, 1, 30));
  t := s;
  s := s + '!';
  WriteLn(Length(t), ' ', Length(s), ' ', t[1000], ' ', s[1001]);
  s := 'x';
  s := s + s + s;
  WriteLn(s);
  s := '';
  for i := 1 to 10 do s := s + IntToStr(i) + ' ';
  WriteLn(Trim(s));
  SetLength(parts, 4);
  parts[0] := 'alpha';
  parts[1] := 'beta';
  parts[2] := 'gamma';
  parts[3] := 'delta';
  WriteLn(Join(parts, ', '));
  WriteLn(Join(['one', 'two'], '+'));
  s := 'abc';
  t := s;
  s[2] := 'X';
  WriteLn(s, ' ', t);
  s := '';
  for i := 1 to 5 do s := 'p' + s + 'q';
  WriteLn(s);
end.
