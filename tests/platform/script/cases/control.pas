program control;
{ Loops, case, break/continue, exit, while/repeat, nested loops. }
uses SysUtils;
var
  i, j, n, count: Integer;
  c: Char;
  s: string;

function Classify(n: Integer): string;
begin
  case n of
    0: Result := 'zero';
    1, 2, 3: Result := 'small';
    4..9: Result := 'medium';
    -5..-1: Result := 'negative';
  else
    Result := 'large';
  end;
end;

function Kind(const s: string): Integer;
begin
  if (s = 'apple') or (s = 'pear') then Result := 1
  else if s = 'carrot' then Result := 2
  else Result := 0;
end;

function FirstOver(limit: Integer): Integer;
var k: Integer;
begin
  Result := -1;
  for k := 1 to 100 do
    if k * k > limit then
    begin
      Result := k;
      Exit;
    end;
end;

begin
  for i := -6 to 11 do Write(Classify(i), ' ');
  WriteLn;
  WriteLn(Kind('pear'), Kind('carrot'), Kind('x'));
  count := 0;
  for i := 10 downto 1 do
  begin
    if i mod 2 = 0 then Continue;
    if i < 4 then Break;
    count := count + i;
  end;
  WriteLn('count=', count, ' i=', i);
  n := 0;
  while n < 100 do
  begin
    n := n * 2 + 1;
    if n = 15 then Continue;
  end;
  WriteLn(n);
  n := 10;
  repeat
    n := n - 3;
  until n < 0;
  WriteLn(n);
  for i := 1 to 3 do
    for j := 1 to 3 do
    begin
      if j = 2 then Continue;
      if (i = 3) and (j = 3) then Break;
      Write(i * 10 + j, ';');
    end;
  WriteLn;
  WriteLn(FirstOver(50));
  s := '';
  for c := 'a' to 'f' do s := s + c;
  WriteLn(s);
  for c := 'z' downto 'w' do Write(c);
  WriteLn;
  { bounds are evaluated once }
  n := 3;
  for i := 1 to n do n := n + 1;
  WriteLn(n);
  i := 5;
  case i mod 3 of
    0: WriteLn('div');
    1: WriteLn('one');
    2: begin WriteLn('two'); WriteLn('still two'); end;
  end;
  if (i > 3) and not (i > 10) or False then WriteLn('yes') else WriteLn('no');
end.
