// The chart editor: the chart's series with their kind, title, colour and the
// dataset fields they read, and the chart's own titles and legend. Changes
// are made on a working copy and reach the chart only on OK.
#include "Chart.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace dbcontrols {

// EditChart calls this and applies the edits only when it returns QDialog::Accepted, so a
// replacement can set the widgets by object name and return a result without showing a window.
std::function<int(QDialog*)> RunChartEditorRoutine = [](QDialog* d) { return d->exec(); };

namespace {

// The two tables below fill this struct by position, so a new text has to go to the same place in
// the struct and in both tables. The order of kinds has to match TChartSeries::Kind, because the
// index in the combo box is used as the kind.
struct Texts {
    const char *caption, *series, *add, *remove, *kind, *seriesTitle, *color, *automatic, *dataset, *none, *labels,
        *xValues, *yValues, *chartTitle, *legend, *leftTitle, *bottomTitle, *newSeries;
    const char* kinds[5];
};

const Texts kPortuguese = {"Editar Gráfico", "Séries", "Adicionar", "Remover", "Tipo", "Título da série", "Cor",
                           "Automática", "Dados", "(nenhum)", "Rótulos", "Valores X", "Valores Y",
                           "Título do gráfico", "Mostrar legenda", "Título do eixo vertical",
                           "Título do eixo horizontal", "Série",
                           {"Barras", "Linhas", "Área", "Pizza", "Pontos"}};
const Texts kEnglish = {"Edit Chart", "Series", "Add", "Remove", "Type", "Series title", "Colour", "Automatic",
                        "Data", "(none)", "Labels", "X values", "Y values", "Chart title", "Show legend",
                        "Vertical axis title", "Horizontal axis title", "Series",
                        {"Bar", "Line", "Area", "Pie", "Point"}};

// The texts hold accented letters as UTF-8, which a Latin-1 conversion would garble.
QString T(const char* s) { return QString::fromUtf8(s); }

// The order of the classes must follow TChartSeries::Kind. The index is clamped, so the -1 of a
// combo box without a selection gives a bar series and 7 would give a point series.
const ClassInfo* ClassOfKind(int kind)
{
    const ClassInfo* classes[] = {TBarSeries::StaticClass(), TLineSeries::StaticClass(), TAreaSeries::StaticClass(),
                                  TPieSeries::StaticClass(), TPointSeries::StaticClass()};
    return classes[std::clamp(kind, 0, 4)];
}

// In the colour box these entries sit one place further down, because item 0 is the automatic
// colour: clGreen is at index 1 here and is item 2 there. Select and Store both rely on that
// shift.
const TColor kColors[] = {clRed, clGreen, clYellow, clBlue, clFuchsia, clTeal, clNavy, clMaroon,
                          clLime, clPurple, clOlive, clAqua, clBlack, clGray, clWhite};

// One series as the editor holds it until OK.
struct SeriesEdit {
    // Null for a series added in the dialog. Otherwise it points to the chart's own series, which
    // has to stay alive until Apply has run.
    TChartSeries* original = nullptr;
    int kind = 0;
    QString title;
    // The same value a new TChartSeries starts with, meaning that the chart picks the colour.
    TColor color = TColor(0x20000000);
    QString dataset, labels, xValues, yValues;
};

class ChartEditor : public QDialog {
public:
    // Copies each series into edits_ before any widget exists. Build must come before Fill, which
    // selects the first row and so writes to the widgets.
    ChartEditor(TCustomChart* chart, const Texts& t) : chart_(chart), t_(t), db_(As<TDBChart>(chart) != nullptr)
    {
        setObjectName(QStringLiteral("BoxEditorGrafico"));
        setWindowTitle(T(t.caption));
        for (int i = 0; i < chart->SeriesCount(); ++i) {
            TChartSeries* s = chart->Series(i);
            SeriesEdit e;
            e.original = s;
            e.kind = int(s->SeriesKind());
            e.title = s->Title();
            e.color = s->SeriesColor();
            // The dataset is held by name, as the combo box lists it, and Apply looks it up again
            // among the components of the chart's owner.
            e.dataset = s->DataSource() ? s->DataSource()->Name() : QString();
            e.labels = s->XLabelsSource();
            e.xValues = s->XValuesSource();
            e.yValues = s->YValuesSource();
            edits_.push_back(e);
        }
        Build();
        Fill();
    }

    // Makes the chart what the dialog shows.
    void Apply()
    {
        // Edits reach edits_ only when the selection changes or a series is added, so the row
        // still on show has to be stored here or its last changes would be lost.
        Store();
        chart_->Title()->Text()->SetStrings(chartTitle_->text().isEmpty() ? QStringList() : QStringList{chartTitle_->text()});
        chart_->Legend()->SetVisible(legend_->isChecked());
        chart_->LeftAxis()->SetTitle(leftTitle_->text());
        chart_->BottomAxis()->SetTitle(bottomTitle_->text());
        // Removed series go first, before UniqueName looks for free names for the added ones.
        for (TChartSeries* gone : removed_) gone->Free();
        TComponent* owner = chart_->Owner();
        for (SeriesEdit& e : edits_) {
            TChartSeries* s = e.original;
            if (!s || int(s->SeriesKind()) != e.kind) {
                // A new kind is a new series in the old one's place.
                auto* made = static_cast<TChartSeries*>(ClassOfKind(e.kind)->Create(owner));
                // The name is copied before the old series is freed, and given to the new one only
                // afterwards, so that the two never carry it at once under the same owner.
                const QString name = s ? s->Name() : UniqueName(owner);
                if (s) s->Free();
                made->SetName(name);
                made->SetParentChart(chart_);
                s = made;
            }
            s->SetTitle(e.title);
            s->SetSeriesColor(e.color);
            // In a plain chart the source boxes are not shown and hold no dataset list, so writing
            // their values back would wipe the sources its series have.
            if (db_) {
                s->SetXLabelsSource(e.labels);
                s->SetXValuesSource(e.xValues);
                s->SetYValuesSource(e.yValues);
                // Attached last, when all three field names are already in place. A name that
                // finds no dataset detaches the series.
                s->SetDataSource(owner ? As<TDataSet>(owner->FindComponent(e.dataset)) : nullptr);
            }
        }
    }

private:
    // Takes the first free name, counting from Series1. Apply names each new series before it goes
    // on to the next, so two added series get different names.
    static QString UniqueName(TComponent* owner)
    {
        for (int n = 1;; ++n) {
            const QString name = QStringLiteral("Series%1").arg(n);
            if (!owner || !owner->FindComponent(name)) return name;
        }
    }

    template <class W> W* Named(W* w, const char* name)
    {
        w->setObjectName(QString::fromLatin1(name));
        return w;
    }

    void Build()
    {
        auto* top = new QVBoxLayout(this);
        auto* chartBox = new QFormLayout;
        chartTitle_ = Named(new QLineEdit(chart_->Title()->Caption()), "ETituloGrafico");
        legend_ = Named(new QCheckBox(T(t_.legend)), "ELegenda");
        legend_->setChecked(chart_->Legend()->Visible());
        leftTitle_ = Named(new QLineEdit(chart_->LeftAxis()->Title()), "ETituloVertical");
        bottomTitle_ = Named(new QLineEdit(chart_->BottomAxis()->Title()), "ETituloHorizontal");
        chartBox->addRow(T(t_.chartTitle), chartTitle_);
        chartBox->addRow(QString(), legend_);
        chartBox->addRow(T(t_.leftTitle), leftTitle_);
        chartBox->addRow(T(t_.bottomTitle), bottomTitle_);
        top->addLayout(chartBox);

        auto* group = new QGroupBox(T(t_.series));
        auto* row = new QHBoxLayout(group);
        auto* left = new QVBoxLayout;
        list_ = Named(new QListWidget, "LSeries");
        left->addWidget(list_);
        auto* buttons = new QHBoxLayout;
        auto* add = Named(new QPushButton(T(t_.add)), "BAdicionar");
        auto* remove = Named(new QPushButton(T(t_.remove)), "BRemover");
        buttons->addWidget(add);
        buttons->addWidget(remove);
        left->addLayout(buttons);
        row->addLayout(left);
        auto* form = new QFormLayout;
        kind_ = Named(new QComboBox, "ETipo");
        // The items are added in the order of Kind, so the current index can be stored directly as
        // the kind.
        for (const char* k : t_.kinds) kind_->addItem(T(k));
        seriesTitle_ = Named(new QLineEdit, "ETituloSerie");
        color_ = Named(new QComboBox, "ECor");
        color_->addItem(T(t_.automatic));
        for (TColor c : kColors) {
            QPixmap swatch(16, 16);
            swatch.fill(ToQColor(c));
            color_->addItem(QIcon(swatch), ToQColor(c).name());
        }
        form->addRow(T(t_.kind), kind_);
        form->addRow(T(t_.seriesTitle), seriesTitle_);
        form->addRow(T(t_.color), color_);
        // These four boxes are created for plain charts too, since Fill, Select, Store and
        // FillFields use them without a check. Only a data chart gets them in its form.
        dataset_ = Named(new QComboBox, "EDados");
        labels_ = Named(new QComboBox, "ERotulos");
        xValues_ = Named(new QComboBox, "EValoresX");
        yValues_ = Named(new QComboBox, "EValoresY");
        if (db_) {
            dataset_->addItem(T(t_.none));
            if (TComponent* owner = chart_->Owner())
                for (TComponent* c : owner->ComponentList())
                    if (c->Is<TDataSet>()) dataset_->addItem(c->Name());
            form->addRow(T(t_.dataset), dataset_);
            form->addRow(T(t_.labels), labels_);
            form->addRow(T(t_.xValues), xValues_);
            form->addRow(T(t_.yValues), yValues_);
        }
        row->addLayout(form);
        top->addWidget(group);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        box->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("BOk"));
        box->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("BCancelar"));
        box->button(QDialogButtonBox::Ok)->setText(QStringLiteral("OK"));
        box->button(QDialogButtonBox::Cancel)->setText(LanguageEnglish() ? QStringLiteral("Cancel") : QStringLiteral("Cancelar"));
        top->addWidget(box);

        // Accepting just closes the dialog with its result; EditChart then calls Apply.
        connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
        connect(list_, &QListWidget::currentRowChanged, this, [this](int r) { Select(r); });
        connect(add, &QPushButton::clicked, this, [this] {
            // Stores the row on show first, because Fill resets current_ and selects row 0, which
            // reloads the widgets. The title counts the new series in: with two in the list, the
            // next one gets number 3.
            Store();
            SeriesEdit e;
            e.title = T(t_.newSeries) + QString::number(int(edits_.size()) + 1);
            edits_.push_back(e);
            Fill();
            list_->setCurrentRow(int(edits_.size()) - 1);
        });
        connect(remove, &QPushButton::clicked, this, [this] {
            const int r = list_->currentRow();
            if (r < 0 || r >= int(edits_.size())) return;
            // Only a series that the chart already has is queued for freeing. One added in this
            // dialog exists nowhere but in edits_, so erasing it there is enough.
            if (edits_[size_t(r)].original) removed_.push_back(edits_[size_t(r)].original);
            edits_.erase(edits_.begin() + r);
            current_ = -1;
            Fill();
        });
        connect(dataset_, &QComboBox::currentTextChanged, this, [this] { FillFields(); });
        // textEdited fires for typing but not for the setText in Select, so the list text changes
        // only with the user's input.
        connect(seriesTitle_, &QLineEdit::textEdited, this, [this](const QString& s) {
            if (QListWidgetItem* it = list_->currentItem()) it->setText(s);
        });
    }

    // Compares addresses, so the constructor must be given kEnglish itself; a copy of the table
    // would count as Portuguese.
    bool LanguageEnglish() const { return &t_ == &kEnglish; }

    void Fill()
    {
        // Without the block, clearing the list could report a row change and run Select, and with
        // it Store, halfway through the rebuild.
        list_->blockSignals(true);
        list_->clear();
        // An untitled series is listed under its component name, but its title stays empty,
        // because Store reads the line edit and not the list.
        for (const SeriesEdit& e : edits_) list_->addItem(e.title.isEmpty() && e.original ? e.original->Name() : e.title);
        list_->blockSignals(false);
        // The widgets still show the old row. If current_ kept its index, the Select started below
        // would store them over whatever sits there now: after removing row 1 of three, the former
        // row 2 would be overwritten.
        current_ = -1;
        const bool any = !edits_.empty();
        for (QWidget* w : {static_cast<QWidget*>(kind_), static_cast<QWidget*>(seriesTitle_), static_cast<QWidget*>(color_),
                           static_cast<QWidget*>(dataset_), static_cast<QWidget*>(labels_),
                           static_cast<QWidget*>(xValues_), static_cast<QWidget*>(yValues_)})
            w->setEnabled(any);
        if (any) list_->setCurrentRow(0);
    }

    void FillFields()
    {
        // The empty first entry lets the user choose no field.
        QStringList names{QString()};
        TComponent* owner = chart_->Owner();
        if (auto* ds = owner ? As<TDataSet>(owner->FindComponent(dataset_->currentText())) : nullptr) {
            TStringList fields;
            // Listing the fields may throw; the dialog then carries on with the names it has, and
            // a field can still be typed in.
            try {
                ds->GetFieldNames(&fields);
            } catch (const std::exception&) {
            }
            names << fields.ToStringList();
        }
        for (QComboBox* c : {labels_, xValues_, yValues_}) {
            // Clearing the box would drop the chosen field, so its text is put back afterwards.
            // The box must be editable before that, since a box that isn't ignores a text missing
            // from its list.
            const QString keep = c->currentText();
            c->clear();
            c->addItems(names);
            c->setEditable(true);
            c->setCurrentText(keep);
        }
    }

    void Select(int r)
    {
        // Must run while current_ still names the previous row, whose values the widgets hold
        // until they are overwritten below.
        Store();
        current_ = r;
        if (r < 0 || r >= int(edits_.size())) return;
        const SeriesEdit& e = edits_[size_t(r)];
        kind_->setCurrentIndex(e.kind);
        seriesTitle_->setText(e.title);
        // Item 0 stays selected when no palette entry matches. clBlue, at index 3, selects item 4.
        int ci = 0;
        for (int k = 0; k < int(std::size(kColors)); ++k)
            if (kColors[k] == e.color) ci = k + 1;
        color_->setCurrentIndex(ci);
        const int di = dataset_->findText(e.dataset);
        dataset_->setCurrentIndex(di >= 0 ? di : 0);
        // Called directly because a dataset index that doesn't change sends no signal. It also
        // makes the boxes editable, which the three texts set next depend on.
        FillFields();
        labels_->setCurrentText(e.labels);
        xValues_->setCurrentText(e.xValues);
        yValues_->setCurrentText(e.yValues);
    }

    // Copies the widgets into the row current_ names, and does nothing while that is -1, as after
    // Fill or with an empty list.
    void Store()
    {
        if (current_ < 0 || current_ >= int(edits_.size())) return;
        SeriesEdit& e = edits_[size_t(current_)];
        e.kind = kind_->currentIndex();
        e.title = seriesTitle_->text();
        // Undoes the shift made in Select: item 4 gives kColors[3], clBlue.
        e.color = color_->currentIndex() > 0 ? kColors[color_->currentIndex() - 1] : TColor(0x20000000);
        e.dataset = dataset_->currentIndex() > 0 ? dataset_->currentText() : QString();
        e.labels = labels_->currentText();
        e.xValues = xValues_->currentText();
        e.yValues = yValues_->currentText();
    }

    TCustomChart* chart_;
    const Texts& t_;
    bool db_;
    std::vector<SeriesEdit> edits_;
    // Series of the chart waiting to be freed. Only Apply frees them, so cancelling leaves them in
    // the chart.
    std::vector<TChartSeries*> removed_;
    // The row whose values the widgets hold, or -1 for none. It can differ from the list's current
    // row: when Select starts, the list has already moved on.
    int current_ = -1;
    QListWidget* list_ = nullptr;
    QLineEdit *chartTitle_ = nullptr, *leftTitle_ = nullptr, *bottomTitle_ = nullptr, *seriesTitle_ = nullptr;
    QCheckBox* legend_ = nullptr;
    QComboBox *kind_ = nullptr, *color_ = nullptr, *dataset_ = nullptr, *labels_ = nullptr, *xValues_ = nullptr,
              *yValues_ = nullptr;
};

} // namespace

bool EditChart(TComponent* chart, int languageId)
{
    auto* c = As<TCustomChart>(chart);
    if (!c) return false;
    // Any language other than 1033 gets the Portuguese texts. The dialog keeps a reference to the
    // table, so it has to outlive the dialog.
    ChartEditor dialog(c, languageId == 1033 ? kEnglish : kPortuguese);
    if (RunChartEditorRoutine(&dialog) != QDialog::Accepted) return false;
    dialog.Apply();
    return true;
}

} // namespace dbcontrols
