program exceptions;
{ try/except/finally, raise, re-raise, exception classes declared in the script. }
uses SysUtils;

type
  EMyError = class(Exception);
  EOther = class(EMyError)
  public
    Code: Integer;
    constructor Create(const Msg: string; ACode: Integer);
  end;

constructor EOther.Create(const Msg: string; ACode: Integer);
begin
  inherited Create(Msg);
  Code := ACode;
end;

var Dummy: Integer;

procedure Fail(n: Integer);
begin
  case n of
    1: raise EMyError.Create('my error');
    2: raise EOther.Create('other error', 42);
    3: raise Exception.CreateFmt('formatted %d/%s', [7, 'x']);
    4: Dummy := StrToInt('12x');
  end;
end;

procedure Nested;
begin
  try
    try
      Fail(1);
    finally
      WriteLn('finally runs');
    end;
  except
    on E: EMyError do
    begin
      WriteLn('caught ', E.ClassName, ': ', E.Message);
      raise;
    end;
  end;
end;

procedure Attempt(n: Integer);
begin
  try
    Fail(n);
  except
    on E: EOther do WriteLn('EOther ', E.Message, ' code=', E.Code);
    on E: EMyError do WriteLn('EMyError ', E.Message);
    on E: EConvertError do WriteLn('EConvertError ', E.Message);
    on E: Exception do WriteLn('Exception ', E.Message);
  end;
end;

var
  i, z: Integer;
  log: string;
begin
  for i := 1 to 4 do Attempt(i);
  try
    Nested;
  except
    on E: Exception do WriteLn('outer: ', E.Message, ' ', E is EMyError, ' ', E is EOther);
  end;
  z := 0;
  try
    i := 10 div z;
  except
    on E: EDivByZero do WriteLn('div: ', E.Message);
  end;
  log := '';
  for i := 1 to 3 do
  begin
    try
      if i = 2 then Continue;
      log := log + IntToStr(i);
    finally
      log := log + 'f';
    end;
  end;
  WriteLn(log);
  try
    raise EOther.Create('bare', 1);
  except
    WriteLn('bare except');
  end;
  try
    try
      raise Exception.Create('inner');
    except
      on E: Exception do raise Exception.Create('replaced ' + E.Message);
    end;
  except
    on E: Exception do WriteLn(E.Message);
  end;
end.
