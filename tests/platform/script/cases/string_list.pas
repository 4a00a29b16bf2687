program string_list;
{$mode delphi}
uses Classes, SysUtils;
var
  lista: TStringList;
  i: Integer;
begin
  lista := TStringList.Create;
  try
    lista.Add('pera');
    lista.Add('banana');
    lista.Add('uva');
    lista.Sort;
    for i := 0 to lista.Count - 1 do
      WriteLn(IntToStr(i) + ': ' + lista[i]);
    WriteLn(IntToStr(lista.IndexOf('uva')));
    lista.Delete(0);
    WriteLn(lista[0] + lista[1]);
    lista.CommaText := 'a,b,c';
    WriteLn(IntToStr(lista.Count), ' ', lista.Strings[2]);
    lista.Values['chave'] := 'valor';
    WriteLn(lista.Values['chave']);
  finally
    lista.Free;
  end;
end.
