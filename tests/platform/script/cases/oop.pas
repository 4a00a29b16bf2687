program oop;

uses SysUtils;
type
  TAnimal = class
  protected
    FName: string;
  public
    constructor Create(const AName: string); virtual;
    destructor Destroy; override;
    function Speak: string; virtual; abstract;
    function Intro: string;
    property Name: string read FName;
  end;
  TDog = class(TAnimal)
  public
    function Speak: string; override;
  end;
  TCat = class(TAnimal)
  private
    FLives: Integer;
  public
    constructor Create(const AName: string); override;
    function Speak: string; override;
    property Lives: Integer read FLives write FLives;
  end;
  TStack = class
  private
    FItems: array of Integer;
    FCount: Integer;
  public
    procedure Push(v: Integer);
    function Pop: Integer;
    function IsEmpty: Boolean;
    property Count: Integer read FCount;
  end;

constructor TAnimal.Create(const AName: string);
begin
  inherited Create;
  FName := AName;
end;

destructor TAnimal.Destroy;
begin
  WriteLn('bye ', FName);
  inherited;
end;

function TAnimal.Intro: string;
begin
  Result := FName + ' says ' + Speak;
end;

function TDog.Speak: string;
begin
  Result := 'Woof';
end;

constructor TCat.Create(const AName: string);
begin
  inherited Create(AName);
  FLives := 9;
end;

function TCat.Speak: string;
begin
  Result := 'Meow';
end;

procedure TStack.Push(v: Integer);
begin
  if FCount >= Length(FItems) then SetLength(FItems, FCount * 2 + 4);
  FItems[FCount] := v;
  Inc(FCount);
end;

function TStack.Pop: Integer;
begin
  if FCount = 0 then raise Exception.Create('stack empty');
  Dec(FCount);
  Result := FItems[FCount];
end;

function TStack.IsEmpty: Boolean;
begin
  Result := FCount = 0;
end;

var
  animals: array[0..1] of TAnimal;
  i: Integer;
  st: TStack;
  c: TCat;
begin
  animals[0] := TDog.Create('Rex');
  animals[1] := TCat.Create('Tom');
  for i := 0 to 1 do WriteLn(animals[i].Intro);
  c := animals[1] as TCat;
  c.Lives := c.Lives - 1;
  WriteLn(c.Name, ' has ', c.Lives, ' lives');
  for i := 0 to 1 do animals[i].Free;
  st := TStack.Create;
  try
    for i := 1 to 10 do st.Push(i * i);
    WriteLn('count ', st.Count);
    while not st.IsEmpty do Write(st.Pop, ' ');
    WriteLn;
    st.Pop;
  except
    on E: Exception do WriteLn('Error: ', E.Message);
  end;
  st.Free;
end.
