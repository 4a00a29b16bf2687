program arrays;
{ Static, dynamic and open arrays, multi-dimensional, copy semantics. }
uses SysUtils;
type
  TVec = array[1..5] of Integer;
  TGrid = array[0..2, 0..2] of Integer;
var
  a: TVec;
  b: TVec;
  g: TGrid;
  dyn, other: array of Integer;
  names: array of string;
  i, j, sum: Integer;
  m: array of array of Double;

function Total(const xs: array of Integer): Integer;
var k: Integer;
begin
  Result := 0;
  for k := Low(xs) to High(xs) do Result := Result + xs[k];
end;

procedure Fill(var v: TVec; x: Integer);
var k: Integer;
begin
  for k := Low(v) to High(v) do v[k] := x * k;
end;

procedure Bump(v: TVec);
begin
  v[1] := 999;
end;

begin
  Fill(a, 3);
  b := a;
  b[1] := -1;
  Bump(a);
  WriteLn(a[1], ' ', b[1], ' ', Low(a), ' ', High(a), ' ', Length(a));
  WriteLn(Total(a), ' ', Total([1, 2, 3]));
  for i := 0 to 2 do
    for j := 0 to 2 do
      g[i, j] := i * 3 + j;
  WriteLn(g[2, 1], ' ', g[1][2]);
  SetLength(dyn, 4);
  for i := 0 to High(dyn) do dyn[i] := i * i;
  WriteLn(Length(dyn), ' ', dyn[3], ' ', Total(dyn));
  other := dyn;
  other[0] := 100;
  WriteLn(dyn[0]);
  other := Copy(dyn, 1, 2);
  other[0] := -5;
  WriteLn(dyn[1], ' ', Length(other), ' ', other[0], ' ', other[1]);
  SetLength(dyn, 6);
  WriteLn(Length(dyn), ' ', dyn[5], ' ', dyn[2]);
  SetLength(dyn, 2);
  WriteLn(Length(dyn), ' ', High(dyn));
  SetLength(names, 3);
  names[0] := 'zero';
  names[2] := 'two';
  WriteLn(names[0], '|', names[1], '|', names[2], '|', Length(names[1]));
  SetLength(m, 3, 4);
  m[2][3] := 1.5;
  WriteLn(Length(m), ' ', Length(m[0]), ' ', FloatToStr(m[2, 3]));
  sum := 0;
  for i := Low(a) to High(a) do sum := sum + a[i];
  WriteLn(sum);
  dyn := nil;
  WriteLn(Length(dyn));
end.
