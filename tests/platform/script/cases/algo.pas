program algo;

uses SysUtils;
type
  TIntArray = array of Integer;
var
  a: TIntArray;
  i, n: Integer;
  s: string;

procedure QuickSort(var A: TIntArray; L, R: Integer);
var I, J, P, T: Integer;
begin
  I := L; J := R; P := A[(L + R) div 2];
  repeat
    while A[I] < P do Inc(I);
    while A[J] > P do Dec(J);
    if I <= J then
    begin
      T := A[I]; A[I] := A[J]; A[J] := T;
      Inc(I); Dec(J);
    end;
  until I > J;
  if L < J then QuickSort(A, L, J);
  if I < R then QuickSort(A, I, R);
end;

function GCD(a, b: Integer): Integer;
begin
  while b <> 0 do
  begin
    Result := b;
    b := a mod b;
    a := Result;
  end;
  Result := a;
end;

function IsPrime(n: Integer): Boolean;
var d: Integer;
begin
  if n < 2 then Exit(False);
  d := 2;
  while d * d <= n do
  begin
    if n mod d = 0 then Exit(False);
    Inc(d);
  end;
  Result := True;
end;

function Reverse(const s: string): string;
var i: Integer;
begin
  Result := '';
  for i := Length(s) downto 1 do Result := Result + s[i];
end;

function IsPalindrome(s: string): Boolean;
begin
  s := LowerCase(s);
  Result := s = Reverse(s);
end;

procedure Matrix;
var m1, m2, r: array[1..3, 1..3] of Integer; i, j, k: Integer;
begin
  for i := 1 to 3 do for j := 1 to 3 do begin m1[i, j] := i + j; m2[i, j] := i * j; end;
  for i := 1 to 3 do
    for j := 1 to 3 do
    begin
      r[i, j] := 0;
      for k := 1 to 3 do r[i, j] := r[i, j] + m1[i, k] * m2[k, j];
    end;
  for i := 1 to 3 do
  begin
    for j := 1 to 3 do Write(r[i, j]:5);
    WriteLn;
  end;
end;

function WordCount(const s: string): Integer;
var i: Integer; inWord: Boolean;
begin
  Result := 0; inWord := False;
  for i := 1 to Length(s) do
    if s[i] <> ' ' then
    begin
      if not inWord then Inc(Result);
      inWord := True;
    end
    else inWord := False;
end;

begin
  n := 20;
  SetLength(a, n);
  for i := 0 to n - 1 do a[i] := (i * 7919) mod 101;
  QuickSort(a, 0, n - 1);
  s := '';
  for i := 0 to n - 1 do s := s + IntToStr(a[i]) + ' ';
  WriteLn(s);
  WriteLn(GCD(48, 18), ' ', GCD(17, 5));
  for i := 1 to 30 do if IsPrime(i) then Write(i, ' ');
  WriteLn;
  WriteLn(IsPalindrome('Racecar'), ' ', IsPalindrome('hello'));
  Matrix;
  WriteLn(WordCount('  the quick  brown fox '));
  WriteLn(Format('%-10s|%5.2f|%3d%%', ['name', 12.345, 50]));
  WriteLn(UpperCase(Copy('abcdef', 2, 3)) + LowerCase('XYZ'));
end.
