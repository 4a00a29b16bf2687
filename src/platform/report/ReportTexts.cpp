// Report text controls: labels, field texts, memos, rich texts, system
// values and results.
#include "ReportControls.h"
#include "platform/controls/Canvas.h"

#include <QPainter>
#include <QTextDocument>

namespace {
const TypeInfo* TypeTextBeforePrintEvent()
{
    // Built on the first call and shared from then on. The flag true marks the parameters a
    // handler may change, Text and PrintIt. Their order must match the argument list that
    // EventText::Text passes.
    static const TypeInfo* t = rtti::MakeEvent("TRLBeforeTextEvent",
                                               {{"Sender", "TObject"}, {"Text", "String", true}, {"PrintIt", "Boolean", true}});
    return t;
}

// A text item whose BeforePrint event may change the text or skip it.
template <class Base> class EventText : public Base {
public:
    using Base::Base;
    // Borrowed, so the control must outlive the item. While it is null the item prints its text
    // without any event.
    TRLCustomControl* control = nullptr;
protected:
    QString Text(report::PrintContext& ctx, bool& late) override
    {
        // The text is worked out before the event is raised, so the handler sees what would be
        // printed and can replace it.
        QString text = Base::Text(ctx, late);
        if (control && control->BeforePrint.HasCode()) {
            // The arguments are Sender, Text and PrintIt. PrintIt starts as true, so a handler
            // that ignores it lets the text print. After the call Text is read back from place 1
            // and PrintIt from place 2.
            QVariantList args{QVariant::fromValue<TObject*>(control), text, true};
            control->BeforePrint.Invoke(args);
            text = args[1].toString();
            // skip_ belongs to the item base. As Base is a template parameter, the name is found
            // only through this->.
            if (!args[2].toBool()) this->skip_ = true;
        }
        return text;
    }
};

// Creates an item of type T that raises the BeforePrint event of c. MakeItem methods use it
// instead of creating T directly, or the event would not fire for their text.
template <class T> std::unique_ptr<EventText<T>> MakeText(TRLCustomControl* c)
{
    auto item = std::make_unique<EventText<T>>();
    item->control = c;
    return item;
}

// For items that are built from an expression. EventText takes over the constructors of T, so the
// expression passes straight through.
template <class T> std::unique_ptr<EventText<T>> MakeText(TRLCustomControl* c, report::Expression e)
{
    auto item = std::make_unique<EventText<T>>(std::move(e));
    item->control = c;
    return item;
}

// Parses and puts the component's name in front of a syntax error, as the parser itself knows only
// the text.
report::Expression ParseFor(const TComponent* c, const QString& text)
{
    try {
        return report::Expression::Parse(text);
    } catch (const EReportError& e) {
        throw EReportError(c->Name() + QStringLiteral(": ") + e.Message());
    }
}
} // namespace

// ----- bases ------------------------------------------------------------------------------

VCL_DEFINE_ABSTRACT_CLASS(TRLCustomControl, TGraphicControl, [](ClassBuilder<TRLCustomControl>& b) {
    using namespace controls;
    Publish(b, {"Align"});
    b.Enum<&TRLCustomControl::Alignment, &TRLCustomControl::SetAlignment>("Alignment", taLeftJustify);
    Publish(b, {"Anchors", "AutoSize", "Color", "Font"});
    b.Enum<&TRLCustomControl::Layout, &TRLCustomControl::SetLayout>("Layout", tlTop);
    Publish(b, {"ParentColor", "ParentFont"});
    b.Bool<&TRLCustomControl::Transparent, &TRLCustomControl::SetTransparent>("Transparent", true);
    Publish(b, {"Visible"});
    b.Event<&TRLCustomControl::AfterPrint>("AfterPrint");
    // This event has its own type because its handler can change the text and stop the printing,
    // unlike AfterPrint.
    b.Event<&TRLCustomControl::BeforePrint>("BeforePrint", TypeTextBeforePrintEvent());
})

TRLCustomControl::TRLCustomControl(TComponent* owner) : TGraphicControl(owner)
{
    // csSetCaption is on for all report controls here, and those that have no caption of their own
    // exclude it again in their constructors.
    controlStyle_ = {csCaptureMouse, csClickEvents, csDoubleClicks, csSetCaption, csReplicatable};
    SetBounds(0, 0, 65, 16);
}

// A null item means that the control adds nothing to the printed report. Subclasses that print
// override this.
std::unique_ptr<report::Item> TRLCustomControl::MakeItem(const TRLBuildContext&) { return nullptr; }

// Copies the look shared by all text items: font, alignment and background. It does not touch the
// text, which each MakeItem sets itself.
void TRLCustomControl::SetUpText(report::TextItem& item) const
{
    item.font.family = Font()->Name();
    item.font.size = Font()->Size();
    item.font.bold = Font()->Style().Contains(fsBold);
    item.font.italic = Font()->Style().Contains(fsItalic);
    item.font.underline = Font()->Style().Contains(fsUnderline);
    item.font.strikeOut = Font()->Style().Contains(fsStrikeOut);
    item.font.color = ToQColor(Font()->Color()).rgb();
    // Left and top are the fallbacks. A control with taRightJustify and tlBottom gets AlignRight |
    // AlignBottom. Paint holds the same two mappings, so a change here has to be made there too,
    // or the designer and the print differ.
    int h = alignment_ == taRightJustify ? Qt::AlignRight : alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    int v = layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    item.alignment = h | v;
    item.transparent = transparent_;
    item.color = ToQColor(Color()).rgb();
}

TDataSet* TRLCustomControl::DataSetFor(TDataSource* own, const TRLBuildContext& ctx) const
{
    // An own data source wins even when it has no data set, in which case the result is null. Only
    // a control without a source uses the nearest data set from the context.
    if (own) return own->DataSet();
    return ctx.nearest;
}

void TRLCustomControl::Paint(QPainter& p)
{
    const QRect r = ClientRect();
    // The background goes first and the dotted frame last, so neither the fill nor the text covers
    // the frame.
    if (!transparent_) p.fillRect(r, ToQColor(Color()));
    p.setFont(Font()->ToQFont());
    p.setPen(ToQColor(Font()->Color()));
    const int h = alignment_ == taRightJustify ? Qt::AlignRight : alignment_ == taCenter ? Qt::AlignHCenter : Qt::AlignLeft;
    const int v = layout_ == tlCenter ? Qt::AlignVCenter : layout_ == tlBottom ? Qt::AlignBottom : Qt::AlignTop;
    // DesignText is used in place of the printed text, as field values and system values are not
    // known while designing.
    p.drawText(r, h | v | Qt::TextWordWrap, DesignText());
    p.setPen(QPen(QColor(170, 170, 170), 1, Qt::DotLine));
    p.drawRect(r.adjusted(0, 0, -1, -1));
}

VCL_DEFINE_ABSTRACT_CLASS(TRLCustomDBControl, TRLCustomControl, [](ClassBuilder<TRLCustomDBControl>& b) {
    b.Str<&TRLCustomDBControl::DataField, &TRLCustomDBControl::SetDataField>("DataField");
    b.Obj<&TRLCustomDBControl::DataSource, &TRLCustomDBControl::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    b.Str<&TRLCustomDBControl::DisplayMask, &TRLCustomDBControl::SetDisplayMask>("DisplayMask");
})

// ----- labels -----------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLLabel, TRLCustomControl, [](ClassBuilder<TRLLabel>& b) {
    controls::Publish(b, {"Caption"});
})

TRLLabel::TRLLabel(TComponent* owner) : TRLCustomControl(owner) {}

std::unique_ptr<report::Item> TRLLabel::MakeItem(const TRLBuildContext&)
{
    auto item = MakeText<report::LabelItem>(this);
    SetUpText(*item);
    item->caption = Caption();
    return item;
}

VCL_DEFINE_CLASS(TRLAngleLabel, TRLLabel, [](ClassBuilder<TRLAngleLabel>& b) {
    b.Float<&TRLAngleLabel::Angle, &TRLAngleLabel::SetAngle>("Angle");
})

std::unique_ptr<report::Item> TRLAngleLabel::MakeItem(const TRLBuildContext& ctx)
{
    auto item = TRLLabel::MakeItem(ctx);
    // The cast is unchecked. It holds because TRLLabel::MakeItem returns a label item, which is a
    // text item, and does not return null.
    static_cast<report::TextItem*>(item.get())->angle = angle_;
    return item;
}

VCL_DEFINE_CLASS(TRLDBText, TRLCustomDBControl, [](ClassBuilder<TRLDBText>& b) {
    controls::Publish(b, {"Text"});
})

TRLDBText::TRLDBText(TComponent* owner) : TRLCustomDBControl(owner) { controlStyle_.Exclude(csSetCaption); }

std::unique_ptr<report::Item> TRLDBText::MakeItem(const TRLBuildContext& ctx)
{
    auto item = MakeText<report::FieldItem>(this);
    SetUpText(*item);
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->fieldName = dataField_;
    // The Text property serves as a template for the field's value, next to the display mask.
    item->templ = Text();
    item->mask = displayMask_;
    return item;
}

// ----- memos ------------------------------------------------------------------------------

VCL_DEFINE_CLASS(TRLMemo, TRLCustomControl, [](ClassBuilder<TRLMemo>& b) {
    b.Obj<&TRLMemo::Lines, &TRLMemo::SetLines>("Lines", VCL_CLASS_TYPE(TStrings));
    b.Bool<&TRLMemo::WordWrap, &TRLMemo::SetWordWrap>("WordWrap", true);
})

TRLMemo::TRLMemo(TComponent* owner) : TRLCustomControl(owner), lines_(new TStringList)
{
    controlStyle_.Exclude(csSetCaption);
    SetBounds(0, 0, 185, 16);
    // Lines are edited through the string list and not through a setter, so the list itself has to
    // report changes for the repaint.
    lines_->OnChange = [this] { Invalidate(); };
}

// Cuts the callback, which holds a bare this, before the list is destroyed.
TRLMemo::~TRLMemo() { lines_->OnChange = nullptr; }

std::unique_ptr<report::Item> TRLMemo::MakeItem(const TRLBuildContext&)
{
    auto item = MakeText<report::LabelItem>(this);
    SetUpText(*item);
    // PrintedText is the one step TRLRichText replaces. The rest of this method serves plain and
    // rich memos alike.
    item->caption = PrintedText();
    item->wordWrap = wordWrap_;
    item->autoExpand = true;
    return item;
}

VCL_DEFINE_CLASS(TRLRichText, TRLMemo, NoProperties<TRLRichText>)

namespace {
// Plain text of rich text: HTML through the text document, RTF by dropping
// its control words and groups of settings.
QString PlainOfRich(const QString& rich)
{
    // RTF is recognised by its opening group, with leading white space ignored. Everything else is
    // read as HTML, where line breaks in the source count as mere white space.
    if (rich.trimmed().startsWith(QLatin1String("{\\rtf"))) {
        QString out;
        // depth counts open braces. skipDepth is the depth of a group whose text is dropped, or -1
        // while text is kept. In {\rtf1{\fonttbl{\f0 Arial;}}Hi} the font table sets skipDepth to
        // 2, Arial; at depth 3 is dropped, and only Hi comes out.
        int depth = 0, skipDepth = -1;
        for (qsizetype i = 0; i < rich.size(); ++i) {
            const QChar c = rich[i];
            if (c == '{') { ++depth; continue; }
            // The comparison comes before the decrement, as the brace still belongs to the group
            // it closes. In the example the brace at depth 3 changes nothing and the one at depth
            // 2 turns the text on again.
            if (c == '}') { if (depth == skipDepth) skipDepth = -1; --depth; continue; }
            if (c == '\\') {
                qsizetype j = i + 1;
                // An escaped backslash or brace is text and must not count towards depth.
                if (j < rich.size() && (rich[j] == '\\' || rich[j] == '{' || rich[j] == '}')) {
                    if (skipDepth < 0) out += rich[j];
                    i = j;
                    continue;
                }
                if (j < rich.size() && rich[j] == '\'') {  // \'hh: a character of the code page
                    // The two hex digits are used directly as the character number, so \'e9 gives
                    // 233, which is é.
                    if (skipDepth < 0) out += QChar(rich.mid(j + 1, 2).toInt(nullptr, 16));
                    // j is at the apostrophe, so j + 2 is the second digit, and the loop's own
                    // step moves past it.
                    i = j + 2;
                    continue;
                }
                while (j < rich.size() && rich[j].isLetter()) ++j;
                // The word is the run of letters, and its number is skipped after it. For \fs24 Hi
                // the word is fs, 24 is passed over, and the text goes on with Hi.
                const QString word = rich.mid(i + 1, j - i - 1);
                while (j < rich.size() && (rich[j].isDigit() || rich[j] == '-')) ++j;
                // One space ends a control word and belongs to it. A second space would be text.
                if (j < rich.size() && rich[j] == ' ') ++j;
                // Words without a branch here, such as those for bold or font size, vanish without
                // a trace, while the text after them is kept.
                if (word == "par" || word == "line") { if (skipDepth < 0) out += '\n'; }
                else if (word == "tab") { if (skipDepth < 0) out += '\t'; }
                else if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "info" || word == "pict")
                    skipDepth = depth;
                // One less than j, because the loop adds one before it reads the next character.
                i = j - 1;
                continue;
            }
            // Raw line breaks in RTF are only layout of the source. Real ones come from the words
            // par and line.
            if (c == '\r' || c == '\n') continue;
            if (skipDepth < 0) out += c;
        }
        // Also removes the empty line that a closing \par would leave at the end.
        return out.trimmed();
    }
    QTextDocument doc;
    doc.setHtml(rich);
    return doc.toPlainText();
}
} // namespace

// The lines are joined before the conversion, since a group or a tag may span several of them.
QString TRLRichText::PrintedText() const { return PlainOfRich(lines_->ToStringList().join('\n')); }

VCL_DEFINE_CLASS(TRLDBMemo, TRLCustomDBControl, [](ClassBuilder<TRLDBMemo>& b) {
    b.Bool<&TRLDBMemo::WordWrap, &TRLDBMemo::SetWordWrap>("WordWrap", true);
})

TRLDBMemo::TRLDBMemo(TComponent* owner) : TRLCustomDBControl(owner)
{
    controlStyle_.Exclude(csSetCaption);
    SetBounds(0, 0, 185, 16);
}

std::unique_ptr<report::Item> TRLDBMemo::MakeItem(const TRLBuildContext& ctx)
{
    auto item = MakeText<report::FieldItem>(this);
    SetUpText(*item);
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->fieldName = dataField_;
    item->wordWrap = wordWrap_;
    // The text's length is known only from the record, so the item is allowed to grow with it.
    item->autoExpand = true;
    return item;
}

namespace {
class RichFieldItem : public report::FieldItem {
protected:
    // Converts below the event layer: EventText calls this, and this calls FieldItem. A
    // BeforePrint handler therefore gets plain text and not markup.
    QString Text(report::PrintContext& ctx, bool& late) override { return PlainOfRich(FieldItem::Text(ctx, late)); }
    // Offers no typed value, so that the converted text is what counts and not the raw content of
    // the field.
    report::ValueKind Typed(report::PrintContext&, double&) override { return report::ValueKind::None; }
};
} // namespace

VCL_DEFINE_CLASS(TRLDBRichText, TRLDBMemo, NoProperties<TRLDBRichText>)

std::unique_ptr<report::Item> TRLDBRichText::MakeItem(const TRLBuildContext& ctx)
{
    // The item type is what sets this apart from TRLDBMemo::MakeItem. Settings added there have to
    // be added here as well.
    auto item = MakeText<RichFieldItem>(this);
    SetUpText(*item);
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->fieldName = dataField_;
    item->wordWrap = wordWrap_;
    item->autoExpand = true;
    return item;
}

// ----- system values and results ------------------------------------------------------------

VCL_DEFINE_CLASS(TRLSystemInfo, TRLCustomControl, [](ClassBuilder<TRLSystemInfo>& b) {
    b.Enum<&TRLSystemInfo::Info, &TRLSystemInfo::SetInfo>("Info", itDate);
    controls::Publish(b, {"Text"});
})

TRLSystemInfo::TRLSystemInfo(TComponent* owner) : TRLCustomControl(owner) { controlStyle_.Exclude(csSetCaption); }

QString TRLSystemInfo::DesignText() const
{
    const QString name = rtti::TypeOf<TRLInfoType>()->EnumName(int(info_));
    // Shows which value will be printed, as the value itself is not known yet. With the text Date:
    // and itDate the designer shows Date: (itDate), and with no text just the name.
    return Text().isEmpty() ? name : Text() + QStringLiteral(" (") + name + ')';
}

std::unique_ptr<report::Item> TRLSystemInfo::MakeItem(const TRLBuildContext&)
{
    auto item = MakeText<report::SystemInfoItem>(this);
    SetUpText(*item);
    // The component's values follow the engine's order one for one.
    item->info = report::SystemInfo(int(info_));
    // The user's text goes along as a template, to be combined with the value when it is printed.
    item->templ = Text();
    return item;
}

VCL_DEFINE_CLASS(TRLDBResult, TRLCustomDBControl, [](ClassBuilder<TRLDBResult>& b) {
    b.Str<&TRLDBResult::DataFormula, &TRLDBResult::SetDataFormula>("DataFormula");
    b.Enum<&TRLDBResult::Info, &TRLDBResult::SetInfo>("Info", riSimple);
    b.Bool<&TRLDBResult::ResetAfterPrint, &TRLDBResult::SetResetAfterPrint>("ResetAfterPrint", false);
    controls::Publish(b, {"Text"});
})

TRLDBResult::TRLDBResult(TComponent* owner) : TRLCustomDBControl(owner) { controlStyle_.Exclude(csSetCaption); }

QString TRLDBResult::Formula() const
{
    // A formula takes precedence over the field, whose name is put in brackets to make it an
    // expression. With riSum the field Amount gives sum([Amount]), and the formula [Price]*[Qty]
    // gives sum([Price]*[Qty]).
    const QString value = !dataFormula_.isEmpty() ? dataFormula_ : QStringLiteral("[%1]").arg(dataField_);
    switch (info_) {
    case riAverage: return QStringLiteral("avg(%1)").arg(value);
    // Counting is the one function that needs no operand. With neither a field nor a formula the
    // result is count(), where the general form would give an empty pair of brackets.
    case riCount: return dataField_.isEmpty() && dataFormula_.isEmpty() ? QStringLiteral("count()") : QStringLiteral("count(%1)").arg(value);
    // The text variants use the same function as the plain ones.
    case riFirst: case riFirstText: return QStringLiteral("first(%1)").arg(value);
    case riLast: case riLastText: return QStringLiteral("last(%1)").arg(value);
    case riMax: return QStringLiteral("max(%1)").arg(value);
    case riMin: return QStringLiteral("min(%1)").arg(value);
    case riSum: return QStringLiteral("sum(%1)").arg(value);
    case riSimple: return value;
    }
    // Reached only by a value outside the enum, which is then treated like riSimple.
    return value;
}

std::unique_ptr<report::Item> TRLDBResult::MakeItem(const TRLBuildContext& ctx)
{
    // Checked before Formula() is called, which would otherwise build an expression around an
    // empty field name. riCount is let through because it has a form without operand.
    if (dataField_.isEmpty() && dataFormula_.isEmpty() && info_ != riCount)
        throw EReportError(QStringLiteral("%1: the result has neither a data field nor a formula").arg(Name()));
    // The formula is parsed while the item is built, so a syntax error is reported under the
    // component's name before this result is printed.
    auto item = MakeText<report::ExpressionItem>(this, ParseFor(this, Formula()));
    SetUpText(*item);
    item->dataSet = DataSetFor(dataSource_, ctx);
    item->mask = displayMask_;
    item->templ = Text();
    item->resetAfterPrint = resetAfterPrint_;
    return item;
}
