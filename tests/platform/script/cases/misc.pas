program misc;
{ Typed constants, constants, hexadecimal and character literals, with on objects, Exit, globals. }
uses SysUtils;
const
  Limit = 10;
  Greeting = 'Hi';
  Mask = $F0;
  Factor = 2.5;
  Primes: array[0..4] of Integer = (2, 3, 5, 7, 11);
  Names: array[1..2] of string = ('one', 'two');
  Nl = #13#10;
type
  TBox = class
    W, H: Integer;
    function Area: Integer;
  end;

function TBox.Area: Integer;
begin
  Result := W * H;
end;

var
  Counter: Integer = 100;
  b: TBox;
  i, total: Integer;
  x: Double;

function Find(v: Integer): Integer;
var k: Integer;
begin
  for k := 0 to High(Primes) do
    if Primes[k] = v then
    begin
      Result := k;
      Exit;
    end;
  Result := -1;
end;

begin
  WriteLn(Limit * 2, ' ', Greeting, ' ', Mask, ' ', Factor * 2:0:1, ' ', Counter);
  WriteLn(Find(7), ' ', Find(4), ' ', Names[2], ' ', Length(Nl));
  b := TBox.Create;
  with b do
  begin
    W := 3;
    H := 4;
    WriteLn(Area);
  end;
  b.Free;
  total := 0;
  for i := 0 to High(Primes) do total := total + Primes[i];
  WriteLn(total);
  x := Limit / 4;
  WriteLn(x:0:2);
  WriteLn(Ord('0'), ' ', Chr(Ord('0') + 5), ' ', #65, ' ', ''''#39'''');
  WriteLn(SizeOf(Integer), ' ', SizeOf(Int64), ' ', SizeOf(Byte), ' ', SizeOf(Double));
  WriteLn(High(Primes), ' ', Low(Names), ' ', Length(Primes));
  i := 0;
  while True do
  begin
    Inc(i);
    if i >= Limit then Break;
  end;
  WriteLn(i);
  { comment styles: (* star *) and // line }
  (* another *) // done
  WriteLn('end');
end.
