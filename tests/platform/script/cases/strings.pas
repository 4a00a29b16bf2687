program strings;
{ String routines, indexing, comparison, building. }
uses SysUtils, StrUtils;
var
  s, t: string;
  i, n: Integer;
  c: Char;
begin
  s := 'Hello, World';
  WriteLn(Length(s), ' ', UpperCase(s), ' ', LowerCase(s));
  WriteLn(Copy(s, 8, 5), '|', Copy(s, 8, 100), '|', Copy(s, 0, 3), '|', Copy(s, 50, 2), '|');
  WriteLn(Pos('World', s), ' ', Pos('xyz', s), ' ', Pos('o', s));
  t := s;
  Delete(t, 6, 7);
  WriteLn(t);
  Insert(' there', t, 6);
  WriteLn(t);
  WriteLn('[', Trim('  pad  '), '][', TrimLeft('  pad  '), '][', TrimRight('  pad  '), ']');
  WriteLn(s[1], s[Length(s)], ' ', Ord(s[2]));
  t := s;
  t[1] := 'J';
  WriteLn(t, ' ', s);
  WriteLn(StringReplace('a-b-c', '-', '+', [rfReplaceAll]), ' ', StringReplace('a-b-c', '-', '+', []));
  WriteLn(StringReplace('Hello hello', 'HELLO', 'bye', [rfReplaceAll, rfIgnoreCase]));
  WriteLn(QuotedStr('it''s'), ' ', IntToHex(255, 4), ' ', IntToHex(48879, 1));
  WriteLn(Chr(65), Chr(97), ' ', Ord('A'), ' ', #72#105, ' ', 'tab'#9'end');
  WriteLn('abc' < 'abd', ' ', 'abc' = 'ABC', ' ', SameText('abc', 'ABC'), ' ', CompareText('a', 'B') < 0);
  WriteLn(StringOfChar('*', 5), ' ', DupeString('ab', 3), ' ', ReverseString('abc'));
  WriteLn(LeftStr('abcdef', 2), ' ', RightStr('abcdef', 2), ' ', MidStr('abcdef', 2, 3));
  n := 0;
  for i := 1 to Length(s) do
    if s[i] in ['a'..'z'] then Inc(n);
  WriteLn('lower letters: ', n);
  t := '';
  for i := Length(s) downto 1 do t := t + s[i];
  WriteLn(t);
  WriteLn(IntToStr(-12345), ' ', StrToInt('  42'), ' ', StrToIntDef('x', -1), ' ', StrToInt('$FF'));
  WriteLn(UpCase('q'), ' ', AnsiUpperCase('mixed Case'));
  s := 'a,b,,c';
  n := 0;
  while Pos(',', s) > 0 do
  begin
    Inc(n);
    WriteLn(n, ':', Copy(s, 1, Pos(',', s) - 1));
    Delete(s, 1, Pos(',', s));
  end;
  WriteLn('rest:', s);
  s := 'x';
  SetLength(s, 3);
  WriteLn(Length(s));
  WriteLn(Concat('a', 'b', 'c'), ' ', 'con' + 'cat');
  WriteLn(ContainsText('Hello', 'ELL'), ' ', StartsText('he', 'Hello'), ' ', EndsText('LO', 'Hello'));
  WriteLn(BoolToStr(True, True), ' ', BoolToStr(False, True));
  WriteLn(LastDelimiter('.', 'a.b.c'), ' ', StrToBool('true'));
end.
