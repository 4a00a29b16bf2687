// The record navigator's buttons, their hints and when each is enabled.
#include "DBNavigator.h"
#include "DBCtrls.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/ControlWidgets.h"

#include <QEvent>
#include <QToolButton>

namespace {
// The default hints follow the language of the moment the buttons show.
class ShowWatcher : public QObject {
public:
    ShowWatcher(QObject* parent, std::function<void()> shown) : QObject(parent), shown_(std::move(shown)) {}

protected:
    // Only watches: the event is passed on, so the widget still shows normally.
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Show) shown_();
        return QObject::eventFilter(o, e);
    }

private:
    std::function<void()> shown_;
};
// Built once and shared by BeforeAction and OnClick. The parameters must keep the order in which
// BtnClick fills its argument list.
const TypeInfo* TypeNavClick()
{
    static const TypeInfo* t = rtti::MakeEvent("ENavClick", {{"Sender", "TObject"}, {"Button", "TNavigateBtn"}});
    return t;
}

// The number of values in TNavigateBtn. The faces, both hint tables, buttons_ and the enabled
// flags in UpdateButtons are all indexed by that enum, so a new button needs an entry in each, at
// the same position.
constexpr int kButtons = 10;
// One bit per button: (1 << 10) - 1 = 1023 sets bits 0 to 9.
const TButtonSet kAllButtons = TButtonSet::FromBits((1u << kButtons) - 1);

// Drawn as text, so the buttons need no picture files.
const char16_t* const kFaces[kButtons] = {u"|\u25C0", u"\u25C0", u"\u25B6", u"\u25B6|", u"+", u"\u2212",
                                          u"\u25B2", u"\u2714", u"\u2716", u"\u21BB"};
const char* const kHintsPt[kButtons] = {"Primeiro registro", "Registro anterior", "Próximo registro",
                                        "Último registro", "Inserir registro", "Excluir registro",
                                        "Editar registro", "Gravar alterações", "Cancelar alterações",
                                        "Atualizar dados"};
const char* const kHintsEn[kButtons] = {"First record", "Prior record", "Next record", "Last record",
                                        "Insert record", "Delete record", "Edit record", "Post edit",
                                        "Cancel edit", "Refresh data"};
} // namespace

VCL_DEFINE_CLASS(TDBNavigator, TCustomPanel, [](ClassBuilder<TDBNavigator>& b) {
    using namespace controls;
    Publish(b, {"Align", "Anchors"});
    b.Bool<&TDBNavigator::ConfirmDelete, &TDBNavigator::SetConfirmDelete>("ConfirmDelete", true);
    Publish(b, {"Constraints", "Ctl3D"});
    b.Obj<&TDBNavigator::DataSource, &TDBNavigator::SetDataSource>("DataSource", VCL_CLASS_TYPE(TDataSource));
    Publish(b, {"DragCursor", "DragKind", "DragMode", "Enabled"});
    b.Bool<&TDBNavigator::Flat, &TDBNavigator::SetFlat>("Flat", false);
    b.Obj<&TDBNavigator::Hints, &TDBNavigator::SetHints>("Hints", VCL_CLASS_TYPE(TStrings));
    Publish(b, {"ParentCtl3D", "ParentShowHint", "PopupMenu", "ShowHint", "TabOrder", "TabStop"});
    b.SetProp<&TDBNavigator::VisibleButtons, &TDBNavigator::SetVisibleButtons>("VisibleButtons",
                                                                                int64_t(kAllButtons.Bits()));
    Publish(b, {"Visible"});
    b.Event<&TDBNavigator::BeforeAction>("BeforeAction", TypeNavClick());
    // Published with the navigator's own event type, because BtnClick passes the button as well as
    // the sender.
    b.Event<&TControl::OnClick>("OnClick", TypeNavClick());
    Publish(b, {"OnContextPopup", "OnDblClick", "OnDragDrop", "OnDragOver", "OnEndDrag", "OnEnter", "OnExit",
                "OnResize", "OnStartDrag"});
})

TDBNavigator::TDBNavigator(TComponent* owner)
    : TCustomPanel(owner), visibleButtons_(kAllButtons), hints_(new TStringList)
{
    controlStyle_.Exclude(csAcceptsControls);
    controlStyle_.Exclude(csSetCaption);
    // OnClick is invoked by BtnClick with two arguments, so the panel's ordinary click events are
    // turned off.
    controlStyle_.Exclude(csClickEvents);
    SetBevelOuter(bvNone);
    SetBounds(0, 0, 240, 25);
    hints_->OnChange = [this] { ApplyHints(); };
}

// The callback captures this, so it is removed before the members are destroyed.
TDBNavigator::~TDBNavigator() { hints_->OnChange = nullptr; }

// The buttons are made in InitWidget, so the widget is asked for first. The result is null if
// there are still none.
QToolButton* TDBNavigator::Button(TNavigateBtn b) const
{
    const_cast<TDBNavigator*>(this)->Widget();
    return buttons_.empty() ? nullptr : buttons_[size_t(b)];
}

// With the lines "" and "Back", nbPrior shows "Back", while nbFirst (empty line) and nbNext (no
// line) fall back to the default in the current language.
QString TDBNavigator::HintOf(TNavigateBtn b) const
{
    if (int(b) < hints_->Count() && !hints_->Get(int(b)).isEmpty()) return hints_->Get(int(b));
    return QString::fromUtf8((dbcontrols::English() ? kHintsEn : kHintsPt)[int(b)]);
}

void TDBNavigator::InitWidget(QWidget* w)
{
    TCustomPanel::InitWidget(w);
    // Buttons from an earlier widget are removed first, so buttons_ holds exactly one per enum
    // value.
    for (QToolButton* b : buttons_) delete b;
    buttons_.clear();
    for (int i = 0; i < kButtons; ++i) {
        auto* b = new QToolButton(w);
        b->setText(QString::fromUtf16(kFaces[i]));
        // A click leaves the focus where it was, for instance in the field being edited.
        b->setFocusPolicy(Qt::NoFocus);
        b->setAutoRaise(flat_);
        ControlEventFilter::AttachChild(b, this);
        // The button is also the connection's context, so the connection ends with it.
        QObject::connect(b, &QToolButton::clicked, b, Guarded([this, i] { BtnClick(TNavigateBtn(i)); }));
        buttons_.push_back(b);
    }
    ApplyHints();
    // The language may change after the buttons are made, so the hints are worked out again at
    // each show. The widget owns the watcher.
    w->installEventFilter(new ShowWatcher(w, [this] { ApplyHints(); }));
    Arrange();
    UpdateButtons();
}

void TDBNavigator::ApplyHints()
{
    for (size_t i = 0; i < buttons_.size(); ++i) buttons_[i]->setToolTip(HintOf(TNavigateBtn(i)));
}

// Shares the width among the visible buttons. With 7 of them in 240 pixels each gets 240 / 7 = 34,
// and the last gets 240 - 204 = 36, so no gap is left at the right edge.
void TDBNavigator::Arrange()
{
    if (buttons_.empty()) return;
    int count = 0;
    for (int i = 0; i < kButtons; ++i) count += visibleButtons_.Contains(TNavigateBtn(i)) ? 1 : 0;
    const int w = count ? Width() / count : 0;
    int x = 0, k = 0;
    for (int i = 0; i < kButtons; ++i) {
        QToolButton* b = buttons_[size_t(i)];
        if (!visibleButtons_.Contains(TNavigateBtn(i))) {
            b->hide();
            continue;
        }
        // The last button takes what the division leaves.
        const int bw = ++k == count ? Width() - x : w;
        b->setGeometry(x, 0, bw, Height());
        b->show();
        x += bw;
    }
}

void TDBNavigator::Resize()
{
    TCustomPanel::Resize();
    Arrange();
}

void TDBNavigator::SetVisibleButtons(TButtonSet s)
{
    // The intersection drops bits that stand for no button.
    visibleButtons_ = s * kAllButtons;
    Arrange();
}

void TDBNavigator::SetFlat(bool v)
{
    flat_ = v;
    for (QToolButton* b : buttons_) b->setAutoRaise(v);
}

// UpdateButtons takes Enabled() into account, so it must run again whenever that changes.
void TDBNavigator::ApplyEnabled()
{
    TCustomPanel::ApplyEnabled();
    UpdateButtons();
}

// Works out each button's state from the dataset's. In an open, empty, modifiable dataset only
// insert and refresh are on. While a record is being edited, post and cancel are on, and edit and
// refresh are off.
void TDBNavigator::UpdateButtons()
{
    if (buttons_.empty()) return;
    TDataSet* ds = link_.DataSet();
    const bool active = Enabled() && link_.Active() && ds;
    const bool editing = active && link_.Editing();
    const bool canModify = active && ds->CanModify();
    const bool up = active && !ds->Bof(), down = active && !ds->Eof();
    // At both ends at once means no records. The first record being inserted also looks like that,
    // so editing is ruled out.
    const bool empty = active && ds->Bof() && ds->Eof() && !editing;
    const bool on[kButtons] = {up, up, down, down, canModify, canModify && !empty, canModify && !editing && !empty,
                               editing, editing, active && !editing};
    for (int i = 0; i < kButtons; ++i) buttons_[size_t(i)]->setEnabled(on[i]);
}

// Runs BeforeAction, the dataset's action, the button update and then OnClick. If BeforeAction or
// the action throws, the rest is skipped and OnClick does not fire. Without an open dataset
// nothing happens at all.
void TDBNavigator::BtnClick(TNavigateBtn b)
{
    TDataSet* ds = link_.DataSet();
    if (!ds || !link_.Active()) return;
    QVariantList args{QVariant::fromValue<TObject*>(this), QVariant(int(b))};
    if (BeforeAction) BeforeAction.Invoke(args);
    switch (b) {
    case nbFirst: ds->First(); break;
    case nbPrior: ds->Prior(); break;
    case nbNext: ds->Next(); break;
    case nbLast: ds->Last(); break;
    case nbInsert: ds->Insert(); break;
    case nbDelete: {
        const QString q = dbcontrols::English() ? QStringLiteral("Delete record?") : QStringLiteral("Excluir registro?");
        // Answering no skips only the delete; OnClick still follows.
        if (!confirmDelete_ || dbcontrols::ConfirmRoutine(q)) ds->Delete();
        break;
    }
    case nbEdit: ds->Edit(); break;
    case nbPost: ds->Post(); break;
    case nbCancel: ds->Cancel(); break;
    case nbRefresh: ds->Refresh(); break;
    }
    UpdateButtons();
    // A fresh list, so nothing BeforeAction's handler did to its arguments reaches OnClick.
    QVariantList after{QVariant::fromValue<TObject*>(this), QVariant(int(b))};
    if (OnClick) OnClick.Invoke(after);
}
