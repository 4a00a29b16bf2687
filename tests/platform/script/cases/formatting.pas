program formatting;
{ Format, FormatFloat, FloatToStrF, currency. }
uses SysUtils;
var
  c: Currency;
  d: Double;
begin
  WriteLn(Format('%d|%5d|%-5d|%.3d|%x|%X|%u', [42, 42, 42, 7, 255, 48879, 3]));
  WriteLn(Format('%s|%10s|%-10s|%.2s', ['abc', 'right', 'left', 'truncate']));
  WriteLn(Format('%f|%.1f|%.0f|%.0f|%8.3f|%-8.2f|', [3.14159, 0.05, 0.5, 1.5, 2.5, 1.0]));
  WriteLn(Format('%n|%.0n|%m', [1234567.891, 1234.5, 12.5]));
  WriteLn(Format('%e|%.3e|%g|%g|%g', [12345.678, 1234.5, 0.5, 1e20, 123.456]));
  WriteLn(Format('%%|%1:s', [5, 'x']));
  WriteLn(Format('%2:s %0:s %1:s', ['a', 'b', 'c']));
  WriteLn(FormatFloat('#,##0.00', 1234567.891), ' ', FormatFloat('0.###', 2.5), ' ', FormatFloat('000', 7));
  WriteLn(FormatFloat('0.00', 2.675), ' ', FormatFloat('0.00', 1.005), ' ', FormatFloat('#.##', 0.5), ' ', FormatFloat('0', -0.4));
  WriteLn(FormatFloat('#,##0', -1234567), ' ', FormatFloat('0.0', -0.04), ' ', FormatFloat('$#,##0.00;($#,##0.00)', -42.5));
  WriteLn(FormatFloat('0.00E+00', 12345.678), ' ', FormatFloat('"Total: "0.0', 9.87), ' ', FormatFloat('0%', 45));
  WriteLn(FloatToStrF(1234.5678, ffFixed, 15, 2), ' ', FloatToStrF(1234.5678, ffNumber, 15, 2), ' ',
          FloatToStrF(1234.5678, ffGeneral, 6, 2), ' ', FloatToStrF(1234.5678, ffExponent, 6, 2));
  c := 12.345678;
  WriteLn(CurrToStr(c));
  c := c * 3;
  WriteLn(CurrToStr(c));
  c := 1 / 3;
  WriteLn(CurrToStr(c), ' ', FloatToStr(c));
  c := 100.5;
  WriteLn(Round(c), ' ', Round(Currency(101.5)));
  d := 1e-3;
  WriteLn(Format('%.4f %.2e', [d, d]));
  WriteLn(Format('[%6.2f] [%-6.1f] [%06d]', [3.14159, 2.0, 42]));
end.
