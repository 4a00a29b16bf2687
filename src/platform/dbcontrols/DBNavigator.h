#pragma once
// The record navigator: a row of buttons that move through a data source's
// dataset and edit it, each enabled only when its action makes sense now.
#include "platform/controls/ExtCtrls.h"
#include "platform/data/DB.h"

class QToolButton;

VCL_ENUM(TNavigateBtn, nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh)
VCL_SET(TButtonSet, TNavigateBtn)

class TDBNavigator : public TCustomPanel {
    VCL_DECLARE_CLASS(TDBNavigator)
public:
    explicit TDBNavigator(TComponent* owner);
    ~TDBNavigator() override;

    TDataSource* DataSource() const { return link_.DataSource(); }
    void SetDataSource(TDataSource* s) { link_.SetDataSource(s); }
    TButtonSet VisibleButtons() const { return visibleButtons_; }
    void SetVisibleButtons(TButtonSet s);
    bool Flat() const { return flat_; }
    void SetFlat(bool v);
    bool ConfirmDelete() const { return confirmDelete_; }
    void SetConfirmDelete(bool v) { confirmDelete_ = v; }
    // One hint per button in button order; an empty or missing line leaves the button's own.
    TStrings* Hints() const { return hints_.get(); }
    void SetHints(TStrings* s) { hints_->Assign(s); }
    MethodRef BeforeAction;  // OnClick also names the button

    // The button's widget (for the user's clicks) and its default hint.
    QToolButton* Button(TNavigateBtn b) const;
    QString HintOf(TNavigateBtn b) const;
    // What a click on the button does.
    void BtnClick(TNavigateBtn b);
    void UpdateButtons();

protected:
    void InitWidget(QWidget* w) override;
    void Resize() override;
    void ApplyEnabled() override;

private:
    class Link : public TDataLink {
    public:
        explicit Link(TDBNavigator* nav) : nav_(nav) {}
    protected:
        void ActiveChanged() override { nav_->UpdateButtons(); }
        void EditingChanged() override { nav_->UpdateButtons(); }
        void DataSetChanged() override { nav_->UpdateButtons(); }
        void RecordChanged(TField*) override {}
    private:
        TDBNavigator* nav_;
    };
    void Arrange();
    void ApplyHints();
    Link link_{this};
    TButtonSet visibleButtons_;
    bool flat_ = false;
    bool confirmDelete_ = true;
    std::unique_ptr<TStringList> hints_;
    std::vector<QToolButton*> buttons_;
};
