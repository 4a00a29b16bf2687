program varcase;
{ Variants: conversions between kinds, arithmetic, Null and Unassigned. }
uses SysUtils, Variants;
var
  v, w: Variant;
  i: Integer;
  s: string;
  d: Double;
begin
  v := 5;
  w := '3';
  WriteLn(v + w);
  v := '5';
  WriteLn(v + w);
  v := 2.5;
  WriteLn(v);
  WriteLn(VarToStr(v));
  v := True;
  WriteLn(VarToStr(v));
  v := 'abc';
  WriteLn(VarIsNull(v), ' ', VarIsEmpty(v));
  v := Null;
  WriteLn(VarIsNull(v), ' [', VarToStr(v), ']');
  v := Unassigned;
  WriteLn(VarIsEmpty(v));
  v := 10;
  i := v;
  s := v;
  d := v;
  WriteLn(i + 1, ' ', s + 'x', ' ', FloatToStr(d / 4));
  v := '42';
  i := v;
  WriteLn(i * 2);
  v := 7;
  v := v * 3 - 1;
  WriteLn(v);
  v := 7;
  WriteLn(v / 2);
  v := 'hello';
  WriteLn(Length(VarToStr(v)));
  v := 3;
  w := 3.0;
  WriteLn(v = w, ' ', v < 4);
  try
    WriteLn(v > 'x');
  except
    on E: EVariantError do WriteLn(E.ClassName, ': ', E.Message);
  end;
  v := 'abc';
  try
    i := v;
  except
    on E: Exception do WriteLn(E.ClassName, ': ', E.Message);
  end;
  v := 2.5;
  i := v;
  WriteLn(i);
  v := 3.5;
  i := v;
  WriteLn(i);
end.
