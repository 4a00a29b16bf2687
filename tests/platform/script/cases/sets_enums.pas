program sets_enums;
{ Enumerations, sets of enumerations and chars, Include/Exclude, in, set operators. }
uses SysUtils;
type
  TColor = (Red, Green, Blue, Yellow);
  TColors = set of TColor;
  TDigits = set of 0..9;
var
  c: TColor;
  cs, other: TColors;
  ds: TDigits;
  ch: Char;
  vowels: set of Char;
  n: Integer;

function ColorName(c: TColor): string;
begin
  case c of
    Red: Result := 'red';
    Green: Result := 'green';
    Blue: Result := 'blue';
  else
    Result := 'other';
  end;
end;

begin
  cs := [Red, Blue];
  WriteLn(Red in cs, ' ', Green in cs, ' ', Ord(Blue), ' ', Ord(High(TColor)));
  Include(cs, Yellow);
  Exclude(cs, Red);
  for c := Low(TColor) to High(TColor) do
    if c in cs then Write(ColorName(c), ' ');
  WriteLn;
  other := [Green, Blue];
  WriteLn((cs * other = [Blue]), ' ', (cs + other = [Green, Blue, Yellow]), ' ', (cs - other = [Yellow]));
  WriteLn([Red] <= [Red, Green], ' ', [Red, Blue] >= [Blue], ' ', cs <> other);
  ds := [1, 3, 5..7];
  n := 0;
  for c := Red to Blue do Inc(n);
  WriteLn(n, ' ', 6 in ds, ' ', 4 in ds, ' ', 9 in ds);
  vowels := ['a', 'e', 'i', 'o', 'u'];
  n := 0;
  for ch := 'a' to 'z' do
    if not (ch in vowels) then Inc(n);
  WriteLn('consonants ', n);
  WriteLn(Succ(Red) = Green, ' ', Pred(Yellow) = Blue, ' ', Red < Blue);
  c := TColor(2);
  WriteLn(ColorName(c), ' ', Ord(c));
  WriteLn(Green);
  cs := [];
  WriteLn(cs = [], ' ', Red in cs);
  n := 5;
  WriteLn(n in [1..5], ' ', n in [6, 7], ' ', 'x' in ['a'..'z'], ' ', 'X' in ['a'..'z']);
end.
