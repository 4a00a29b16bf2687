program procvars;
uses SysUtils;
type
  TIntFunc = function(x: Integer): Integer;
  TProc = procedure(const s: string);
var
  f: TIntFunc;
  p: TProc;
  i: Integer;

function Square(x: Integer): Integer; begin Result := x * x; end;
function Negate(x: Integer): Integer; begin Result := -x; end;
procedure Shout(const s: string); begin WriteLn(UpperCase(s)); end;

function Apply(fn: TIntFunc; v: Integer): Integer;
begin
  Result := fn(v);
end;

procedure Each(const items: array of Integer; fn: TIntFunc);
var k: Integer;
begin
  for k := 0 to High(items) do Write(fn(items[k]), ' ');
  WriteLn;
end;

begin
  f := Square;
  WriteLn(f(7));
  f := @Negate;
  WriteLn(f(7));
  WriteLn(Apply(Square, 5), ' ', Apply(Negate, 5));
  Each([1, 2, 3], Square);
  p := Shout;
  p('hello');
  WriteLn(Assigned(f));
  for i := 1 to 3 do
  begin
    if Odd(i) then f := Square else f := Negate;
    Write(f(i), ' ');
  end;
  WriteLn;
end.
