program records;
{ Records: fields, nesting, value copies, arrays of records, with. }
uses SysUtils;
type
  TPoint = record
    X, Y: Integer;
  end;
  TPerson = record
    Name: string;
    Age: Integer;
    Pos: TPoint;
  end;
var
  p, q: TPoint;
  people: array[1..3] of TPerson;
  list: array of TPoint;
  i: Integer;
  who: TPerson;

function MakePoint(x, y: Integer): TPoint;
begin
  Result.X := x;
  Result.Y := y;
end;

procedure Move(var pt: TPoint; dx: Integer);
begin
  pt.X := pt.X + dx;
end;

function Describe(const pr: TPerson): string;
begin
  Result := pr.Name + ' (' + IntToStr(pr.Age) + ') at ' + IntToStr(pr.Pos.X) + ',' + IntToStr(pr.Pos.Y);
end;

begin
  p.X := 1;
  p.Y := 2;
  q := p;
  q.X := 10;
  WriteLn(p.X, ' ', q.X);
  p := MakePoint(5, 6);
  Move(p, 3);
  WriteLn(p.X, ',', p.Y);
  people[1].Name := 'Ann';
  people[1].Age := 30;
  people[1].Pos := MakePoint(1, 1);
  people[2] := people[1];
  people[2].Name := 'Bob';
  people[2].Pos.Y := 9;
  for i := 1 to 2 do WriteLn(Describe(people[i]));
  with people[3] do
  begin
    Name := 'Cid';
    Age := 41;
    Pos.X := 7;
  end;
  WriteLn(Describe(people[3]));
  SetLength(list, 3);
  for i := 0 to 2 do list[i] := MakePoint(i, i * i);
  WriteLn(list[2].Y);
  who := people[3];
  who.Age := 0;
  WriteLn(people[3].Age, ' ', who.Age);
end.
