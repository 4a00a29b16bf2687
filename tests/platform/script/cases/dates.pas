program dates;
{ Date and time routines on fixed values. }
uses SysUtils, DateUtils;
var
  d, t, dt: TDateTime;
  y, m, day, h, n, s, ms: Word;
begin
  d := EncodeDate(2024, 2, 29);
  t := EncodeTime(13, 45, 30, 250);
  dt := d + t;
  WriteLn(DateToStr(d), ' ', TimeToStr(t), ' ', DateTimeToStr(dt));
  WriteLn(FormatDateTime('yyyy-mm-dd hh:nn:ss.zzz', dt));
  WriteLn(FormatDateTime('dddd, d mmmm yyyy', dt), ' | ', FormatDateTime('ddd dd/mm/yy h:n am/pm', dt));
  WriteLn(FormatDateTime('"Day" d "of" mmm', dt), ' | ', FormatDateTime('hh:mm', dt));
  WriteLn(DayOfWeek(d), ' ', FloatToStr(d), ' ', Trunc(dt));
  DecodeDate(dt, y, m, day);
  DecodeTime(dt, h, n, s, ms);
  WriteLn(y, '/', m, '/', day, ' ', h, ':', n, ':', s, '.', ms);
  WriteLn(DateToStr(IncMonth(d, 12)), ' ', DateToStr(IncMonth(EncodeDate(2024, 1, 31), 1)), ' ', DateToStr(d + 1));
  WriteLn(DaysBetween(d, EncodeDate(2024, 1, 1)), ' ', YearOf(d), ' ', MonthOf(d), ' ', DayOf(d));
  WriteLn(IsLeapYear(2024), ' ', IsLeapYear(1900), ' ', DaysInAMonth(2023, 2));
  WriteLn(DateToStr(StrToDate('15-3-2021')), ' ', FloatToStr(StrToDate('1-1-2000')));
  WriteLn(LongMonthNames[3], ' ', ShortDayNames[1]);
  WriteLn(FormatDateTime('yyyy', EncodeDate(1999, 12, 31) + 1));
  try
    d := EncodeDate(2023, 2, 29);
  except
    on E: EConvertError do WriteLn('bad date: ', E.ClassName, ' ', Pos('2023-2-29', E.Message) > 0);
  end;
  WriteLn(DayOfTheWeek(EncodeDate(2024, 3, 3)), ' ', DayOfTheYear(EncodeDate(2024, 3, 1)));
end.
