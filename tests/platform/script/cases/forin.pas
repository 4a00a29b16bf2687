program forin;
uses SysUtils;
type TDay = (Mon, Tue, Wed);
var a: array of Integer; s: string; c: Char; i: Integer; w: string; words: array[1..3] of string; d: TDay;
begin
  SetLength(a, 4); for i := 0 to 3 do a[i] := i * 10;
  for i in a do Write(i, ' ');
  WriteLn;
  s := 'abc';
  for c in s do Write(Ord(c), ',');
  WriteLn;
  words[1] := 'x'; words[2] := 'y'; words[3] := 'z';
  for w in words do Write(w);
  WriteLn;
  for i in [3, 1, 7] do Write(i);
  WriteLn;
  for d in [Mon, Wed] do Write(Ord(d));
  WriteLn;
end.
