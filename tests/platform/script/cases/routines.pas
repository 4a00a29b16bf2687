program routines;
{ Routines: value, var and const parameters, defaults, nesting, forward, recursion. }
uses SysUtils;

function Add(a: Integer; b: Integer = 10): Integer;
begin
  Result := a + b;
end;

procedure Inc2(var x: Integer; const by: Integer);
begin
  x := x + by * 2;
end;

function IsEven(n: Integer): Boolean; forward;

function IsOdd(n: Integer): Boolean;
begin
  if n = 0 then Result := False else Result := IsEven(n - 1);
end;

function IsEven(n: Integer): Boolean;
begin
  if n = 0 then Result := True else Result := IsOdd(n - 1);
end;

function Outer(n: Integer): Integer;
var total: Integer;
  procedure AddUp(k: Integer);
  begin
    total := total + k;
    if k > 0 then AddUp(k - 1);
  end;
  function Twice: Integer;
  begin
    Twice := total * 2;
  end;
begin
  total := 0;
  AddUp(n);
  Result := Twice;
end;

function Fact(n: Int64): Int64;
begin
  if n <= 1 then Exit(1);
  Result := n * Fact(n - 1);
end;

procedure Greet(const Name: string; Times: Integer);
var i: Integer;
begin
  for i := 1 to Times do
    WriteLn('Hello, ' + Name + ' #' + IntToStr(i));
end;

function Ack(m, n: Integer): Integer;
begin
  if m = 0 then Result := n + 1
  else if n = 0 then Result := Ack(m - 1, 1)
  else Result := Ack(m - 1, Ack(m, n - 1));
end;

procedure SetStr(var s: string);
begin
  s := s + '!';
end;

var
  v, w: Integer;
  s: string;
begin
  WriteLn(Add(1, 2));
  WriteLn(Add(5));
  v := 1;
  Inc2(v, 3);
  WriteLn(v);
  WriteLn(IsEven(10), ' ', IsOdd(7), ' ', IsEven(3));
  WriteLn(Outer(4));
  WriteLn(Fact(20));
  Greet('World', 2);
  WriteLn(Ack(2, 3));
  s := 'hey';
  SetStr(s);
  SetStr(s);
  WriteLn(s);
  w := 0;
  for v := 1 to 3 do Inc2(w, v);
  WriteLn(w);
end.
