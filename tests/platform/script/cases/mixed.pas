program mixed;
uses SysUtils, Math;
type
  TPoint = record X, Y: Double; end;
  TRec = record Name: string; Scores: array[1..3] of Integer; end;
var
  i, j: Integer; c: Char; s, t: string; b: Boolean; i64: Int64;
  recs: array[1..2] of TRec; p: TPoint; cur: Currency; arr: array of string;
  d: Double;

procedure Permute(const prefix, rest: string);
var k: Integer;
begin
  if rest = '' then begin Write(prefix, ' '); Exit; end;
  for k := 1 to Length(rest) do
    Permute(prefix + rest[k], Copy(rest, 1, k - 1) + Copy(rest, k + 1, Length(rest)));
end;

function Safe(n: Integer): string;
begin
  Result := 'start';
  try
    if n = 0 then Exit;
    Result := Result + ' body';
  finally
    Result := Result + ' finally';
  end;
end;

function Classify(c: Char): string;
begin
  case c of
    'a'..'z': Result := 'lower';
    'A'..'Z': Result := 'upper';
    '0'..'9': Result := 'digit';
  else Result := 'other';
  end;
end;

begin
  Permute('', 'abc'); WriteLn;
  WriteLn(Safe(0), '|', Safe(1));
  WriteLn(Classify('q'), Classify('Q'), Classify('5'), Classify('#'));
  i := 100000; j := 300000; i64 := Int64(i) * j; WriteLn(i64, ' ', i * j);
  WriteLn(10 / 3:0:4);
  recs[1].Name := 'a'; recs[1].Scores[2] := 5; recs[2] := recs[1]; recs[2].Scores[2] := 7;
  WriteLn(recs[1].Scores[2], recs[2].Scores[2], recs[2].Name);
  p.X := 1.5; p.Y := -2; WriteLn(p.X:0:1, ' ', p.Y:0:1);
  cur := 19.99; cur := cur * 3; WriteLn(CurrToStr(cur)); WriteLn(Format('%m', [cur]));
  SetLength(arr, 3); arr[0] := 'x'; Inc(i); 
  for i := 0 to Length(arr) - 1 do arr[i] := arr[i] + IntToStr(i);
  WriteLn(arr[0], arr[1], arr[2]);
  b := (3 > 2) xor (1 > 2); WriteLn(b, ' ', not b, ' ', Ord(b));
  s := 'Hello'; t := StringOfChar(' ', 3) + s; WriteLn('[', t, ']', Length(t));
  c := s[1]; WriteLn(c = 'H', ' ', s[2] < 'f', ' ', c + s[5]);
  d := 0.1 * 3; WriteLn(d = 0.3, ' ', SameValue(d, 0.3), ' ', FloatToStr(d));
  i := -17; WriteLn(Abs(i) mod 5, ' ', i div 5, ' ', i mod 5, ' ', Trunc(i / 5), ' ', Round(i / 5));
  WriteLn(IntToStr(i64 div 7), ' ', i64 mod 7, ' ', Power(2, 0.5):0:6);
  WriteLn(Format('[%5.1f] [%-8s] [%8s] [%.3d]', [3.14159, 'ab', 'cd', 5]));
  WriteLn(FloatToStr(1e-10), ' ', FloatToStr(123.0), ' ', FloatToStr(-45.5), ' ', FloatToStr(1/7));
  WriteLn(High(Char) = #255, ' ', Ord(Low(Char)));
end.
