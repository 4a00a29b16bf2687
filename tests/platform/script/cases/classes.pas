program classes;
{ Script classes: fields, methods, constructors, inheritance, virtual methods, properties. }
uses SysUtils;
type
  TShape = class
  private
    FName: string;
  public
    constructor Create(const AName: string);
    function Area: Double; virtual;
    function Describe: string;
    property Name: string read FName write FName;
  end;

  TRect = class(TShape)
    W, H: Double;
    constructor Create(AW, AH: Double);
    function Area: Double; override;
  end;

  TCircle = class(TShape)
    R: Double;
    constructor Create(AR: Double);
    function Area: Double; override;
  end;

  TCounter = class
  private
    FCount: Integer;
    procedure SetCount(Value: Integer);
  public
    procedure Increment;
    property Count: Integer read FCount write SetCount;
  end;

constructor TShape.Create(const AName: string);
begin
  FName := AName;
end;

function TShape.Area: Double;
begin
  Result := 0;
end;

function TShape.Describe: string;
begin
  Result := Name + ' area ' + FormatFloat('0.00', Area);
end;

constructor TRect.Create(AW, AH: Double);
begin
  inherited Create('rect');
  W := AW;
  H := AH;
end;

function TRect.Area: Double;
begin
  Result := W * H;
end;

constructor TCircle.Create(AR: Double);
begin
  inherited Create('circle');
  R := AR;
end;

function TCircle.Area: Double;
begin
  Result := 3.14159 * R * R;
end;

procedure TCounter.SetCount(Value: Integer);
begin
  if Value < 0 then FCount := 0 else FCount := Value;
end;

procedure TCounter.Increment;
begin
  Count := Count + 1;
end;

var
  shapes: array[0..2] of TShape;
  i: Integer;
  c: TCounter;
  s: TShape;
begin
  shapes[0] := TRect.Create(2, 3);
  shapes[1] := TCircle.Create(1);
  shapes[2] := TShape.Create('plain');
  for i := 0 to 2 do WriteLn(shapes[i].Describe);
  WriteLn(shapes[0] is TRect, ' ', shapes[1] is TRect, ' ', shapes[0] is TShape);
  WriteLn(shapes[1].ClassName, ' ', TRect(shapes[0]).W:0:1);
  s := shapes[0];
  s.Name := 'renamed';
  WriteLn(shapes[0].Name);
  c := TCounter.Create;
  c.Increment;
  c.Increment;
  c.Count := c.Count + 5;
  WriteLn(c.Count);
  c.Count := -3;
  WriteLn(c.Count);
  c.Free;
  for i := 0 to 2 do shapes[i].Free;
  s := nil;
  WriteLn(Assigned(s));
end.
