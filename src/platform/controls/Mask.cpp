/*
 * Turns a classic edit mask into a Qt input mask and keeps a masked edit's text in step with it.
 * ParseEditMask yields the Qt mask plus one entry per visible position; SetEditMask and InitWidget
 * hand the mask to the line edit, and GetText walks the same entries over the shown text to
 * rebuild the value. The two must stay aligned: whatever adds a position to qtMask must also add
 * one entry to literals.
 */
#include "Mask.h"

#include <QLineEdit>

// For example "!99/99/0000;1;_" gives the Qt mask "00/00/9999;_", ten entries in literals with '/'
// at indexes 2 and 5, and saveLiterals true. An empty mask returns the defaults, whose empty Qt
// mask means no masking.
EditMaskInfo ParseEditMask(const QString& mask)
{
    EditMaskInfo info;
    if (mask.isEmpty()) return info;
    auto bad = [&](const QString& why) {
        throw EInvalidOperation(QStringLiteral("Invalid edit mask \"%1\": %2").arg(mask, why));
    };
    // The mask proper ends at the first ';' that is not escaped.
    qsizetype end = 0;
    for (; end < mask.size(); ++end) {
        if (mask[end] == u'\\') {
            if (++end >= mask.size()) bad(QStringLiteral("it ends with an escape character"));
        } else if (mask[end] == u';') {
            break;
        }
    }
    // A mask that ends in a bare ';' yields one empty field, which leaves saveLiterals true.
    const QStringList fields = end < mask.size() ? mask.mid(end + 1).split(u';') : QStringList();
    if (fields.size() > 2) bad(QStringLiteral("too many fields"));
    if (!fields.isEmpty()) {
        const QString& save = fields[0];
        if (save.size() > 1 || (save.size() == 1 && save != u'0' && save != u'1'))
            bad(QStringLiteral("the second field must be 0 or 1"));
        info.saveLiterals = save != u'0';
    }
    if (fields.size() == 2) {
        if (fields[1].size() > 1) bad(QStringLiteral("the blank character must be one character"));
        if (fields[1].size() == 1) info.blank = fields[1][0];
    }

    // Characters that Qt would read as mask syntax. As literals they need a backslash, which takes
    // no position and so gets no entry in literals.
    static const QString qtSpecial = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    auto literal = [&](QChar c) {
        if (qtSpecial.contains(c)) info.qtMask += u'\\';
        info.qtMask += c;
        info.literals.append(c);
    };
    auto slot = [&](QChar qt) {
        info.qtMask += qt;
        info.literals.append(QChar());
    };
    for (qsizetype i = 0; i < end; ++i) {
        const QChar c = mask[i];
        switch (c.unicode()) {
        // The scan for the end has proved that a character follows each backslash, so ++i stays
        // inside the mask.
        case '\\': literal(mask[++i]); break;
        case 'L': slot(u'A'); break;
        case 'l': slot(u'a'); break;
        case 'A': slot(u'N'); break;
        case 'a': slot(u'n'); break;
        case 'C': slot(u'X'); break;
        case 'c': slot(u'x'); break;
        // Qt's digit codes are the other way round: its 9 demands a digit and its 0 lets the
        // position stay blank.
        case '0': slot(u'9'); break;
        case '9': slot(u'0'); break;
        case '#': slot(u'#'); break;
        case '!': break;  // where blanks are kept: no counterpart, the text is the same
        case '>':
        case '<':
            // The pair "<>" ends case conversion, which Qt writes as '!'. Both characters are
            // consumed and no position is added.
            if (c == u'<' && i + 1 < end && mask[i + 1] == u'>') {
                info.qtMask += u'!';
                ++i;
            } else {
                info.qtMask += c;
            }
            break;
        case '_': literal(u' '); break;
        default: literal(c); break;
        }
    }
    if (info.literals.isEmpty()) bad(QStringLiteral("it has no positions"));
    info.qtMask += u';';
    info.qtMask += info.blank;
    return info;
}

VCL_DEFINE_CLASS_IMPL(TMaskEdit, TCustomEdit::StaticClass(), &rtti::detail::Construct<TMaskEdit>,
                      [](ClassBuilder<TMaskEdit>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    Publish(b, {"AutoSelect"});
    Publish(b, "AutoSize", true);
    Publish(b, {"BiDiMode"});
    Publish(b, {"BorderStyle"});
    Publish(b, {"CharCase"});
    Publish(b, {"Color", "Constraints", "Ctl3D", "DragCursor", "DragKind", "DragMode"});
    b.Str<&TMaskEdit::EditMask, &TMaskEdit::SetEditMask>("EditMask");
    Publish(b, {"Enabled", "Font"});
    Publish(b, {"MaxLength"});
    Publish(b, {"ParentBiDiMode"});
    Publish(b, "ParentColor", false);
    Publish(b, {"ParentCtl3D", "ParentFont", "ParentShowHint"});
    Publish(b, {"PasswordChar"});
    Publish(b, {"PopupMenu"});
    Publish(b, {"ReadOnly"});
    Publish(b, {"ShowHint", "TabOrder"});
    Publish(b, "TabStop", true);
    Publish(b, {"Text", "Visible"});
    Publish(b, {"OnChange"});
    Publish(b, {"OnClick", "OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter",
                "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp",
                "OnStartDrag"});
})

TMaskEdit::TMaskEdit(TComponent* owner) : TEdit(owner) {}

QLineEdit* TMaskEdit::MaskedLine() const
{
    // The line edit does the masking, so a masked edit always has its widget.
    return static_cast<QLineEdit*>(const_cast<TMaskEdit*>(this)->Widget());
}

void TMaskEdit::InitWidget(QWidget* w)
{
    TEdit::InitWidget(w);
    ++updatingWidget_;
    static_cast<QLineEdit*>(w)->setInputMask(info_.qtMask);
    // The qualified call passes by this class's GetText, which would read back the line edit being
    // filled here.
    static_cast<QLineEdit*>(w)->setText(TCustomEdit::GetText());
    --updatingWidget_;
}

void TMaskEdit::SetEditMask(const QString& mask)
{
    if (mask == editMask_) return;
    EditMaskInfo info = ParseEditMask(mask);  // throws before anything changes
    // Read under the old mask, since GetText goes by info_. Moving from "99/99;0;_" to "99-99;0;_"
    // with "12/34" shown, old is "1234" and the new mask lays it out as "12-34".
    const QString old = GetText();
    editMask_ = mask;
    info_ = std::move(info);
    QLineEdit* e = MaskedLine();
    ++updatingWidget_;
    e->setInputMask(info_.qtMask);
    e->setText(old);
    --updatingWidget_;
}

QString TMaskEdit::EditText() const
{
    if (!IsMasked()) return TCustomEdit::GetText();
    return MaskedLine()->displayText();
}

QString TMaskEdit::GetText() const
{
    if (!IsMasked()) return TCustomEdit::GetText();
    const QString shown = EditText();
    QString out;
    // With "99/99;0;_" and "12/3_" shown the result is "123 "; with a second field of 1 it is
    // "12/3 ". An unfilled position becomes a space, so later characters keep their places.
    for (qsizetype i = 0; i < info_.literals.size() && i < shown.size(); ++i) {
        const QChar lit = info_.literals[i];
        if (!lit.isNull()) {
            if (info_.saveLiterals) out += lit;
        } else {
            out += shown[i] == info_.blank ? QChar(u' ') : shown[i];
        }
    }
    return out;
}
