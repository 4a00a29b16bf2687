#include "Historico.h"
#include "velmora/app/Ferramentas.h"
#include "FormFiles.h"
#include "FormForma.h"

#include "platform/controls/ApplicationEvents.h"
#include "platform/controls/Controls.h"
#include "platform/rtti/ClassInfo.h"
#include "platform/rtti/Exceptions.h"
#include "platform/rtti/PropAccess.h"
#include "platform/streaming/FormFile.h"
#include "platform/streaming/TextForm.h"
#include "velmora/designer/RTDesigner.h"

#include <QSet>

namespace {

// The names of the properties a kept surface holds for the surface itself
// (dotted for owned persistents: Font.Color), read from its text form: the
// lines one level in, before the first owned component.
QSet<QString> PropriedadesDaRaiz(const QByteArray& arquivo)
{
    QSet<QString> nomes;
    try {
        qsizetype pos = streaming::FormResourceDataOffset(arquivo);
        QByteArray texto;
        streaming::ObjectBinaryToText(arquivo, pos, texto);
        const QList<QByteArray> linhas = texto.split('\n');
        for (qsizetype i = 1; i < linhas.size(); ++i) {
            const QByteArray& l = linhas[i];
            if (l.size() < 3 || !l.startsWith("  ") || l[2] == ' ') continue;
            const QByteArray resto = l.mid(2);
            if (resto.startsWith("object ") || resto.startsWith("inherited ") || resto.startsWith("inline ") ||
                resto == "end")
                break;
            const qsizetype igual = resto.indexOf(" = ");
            if (igual > 0) nomes.insert(QString::fromLatin1(resto.left(igual)));
        }
    } catch (const std::exception&) {
        nomes.clear();  // nothing is put back to its default then
    }
    return nomes;
}

// Puts a property of the surface back to the value the stream writer leaves
// out, so that reading a state that does not hold it leaves it as that state had it.
void PoePadrao(TComponent* raiz, const QString& caminho)
{
    rtti::PropPath pp;
    try {
        pp = rtti::ResolvePath(raiz, caminho);
    } catch (const std::exception&) {
        return;
    }
    const PropInfo* p = pp.prop;
    TObject* o = pp.object;
    if (!p || !o) return;
    switch (p->Kind()) {
    case TypeKind::Integer:
    case TypeKind::Int64:
    case TypeKind::Char:
    case TypeKind::WChar:
    case TypeKind::Set:
    case TypeKind::Enumeration:
        if (p->HasDefault() && p->setOrd) p->setOrd(o, p->defaultValue);
        break;
    case TypeKind::Float:
        if (p->setFloat) p->setFloat(o, 0.0);
        break;
    case TypeKind::String:
    case TypeKind::LString:
    case TypeKind::WString:
        if (p->setStr) p->setStr(o, QString());
        break;
    case TypeKind::Class:
        // References to other components only; owned persistents go by their own properties.
        if (p->setObj && p->type->ClassType() && p->type->ClassType()->IsComponentClass()) p->setObj(o, nullptr);
        break;
    case TypeKind::Method:
        if (p->setMethod) p->setMethod(o, MethodRef());
        break;
    case TypeKind::Variant:
        if (p->setVariant) p->setVariant(o, QVariant());
        break;
    default: break;
    }
}

// The surface's place and visibility are the window's, handled apart.
bool DaJanela(const QString& nome)
{
    static const QSet<QString> nomes = {QStringLiteral("Name"),        QStringLiteral("Visible"),
                                        QStringLiteral("Left"),        QStringLiteral("Top"),
                                        QStringLiteral("Width"),       QStringLiteral("Height"),
                                        QStringLiteral("ClientWidth"), QStringLiteral("ClientHeight")};
    return nomes.contains(nome);
}

} // namespace

THistoricoForma::THistoricoForma(QObject* parent, TRTDesigner* motor) : QObject(parent), motor_(motor)
{
    setObjectName(QStringLiteral("HistoricoForma"));
    adiado_.setSingleShot(true);
    adiado_.setInterval(0);
    connect(&adiado_, &QTimer::timeout, this, [this] {
        try {
            if (janelaMudou_) Rebaseia();
            Registra();
        } catch (const std::exception& e) {
            ReportException(e);
        }
    });
}

QByteArray THistoricoForma::Fotografa(TFormForma* forma) const
{
    // Written as it is, shown: hiding the window to write it, as a save
    // does, would make it blink after every change.
    return streaming::WriteFormFile(forma);
}

void THistoricoForma::Reinicia()
{
    adiado_.stop();
    pendente_ = false;
    janelaMudou_ = false;
    estados_.clear();
    atual_ = salvo_ = -1;
    if (FormForma) {
        try {
            estados_.push_back({Fotografa(FormForma), FormForma->BoundsRect()});
            atual_ = salvo_ = 0;
        } catch (const std::exception&) {
            // A surface that cannot be written has no history: nothing to go back to.
        }
    }
    emit Mudou();
}

void THistoricoForma::Limpa()
{
    adiado_.stop();
    pendente_ = false;
    janelaMudou_ = false;
    estados_.clear();
    atual_ = salvo_ = -1;
    emit Mudou();
}

void THistoricoForma::Alterou()
{
    if (restaurando_ || atual_ < 0 || !FormForma) return;
    pendente_ = true;
    adiado_.start();
}

void THistoricoForma::Registra()
{
    if (!pendente_) return;
    pendente_ = false;
    adiado_.stop();
    if (atual_ < 0 || !FormForma) return;
    Estado novo{Fotografa(FormForma), FormForma->BoundsRect()};
    const Estado& presente = estados_[size_t(atual_)];
    if (novo.dados == presente.dados && novo.lugar == presente.lugar) return;
    // A change after some undos drops the steps that could have been redone.
    estados_.resize(size_t(atual_) + 1);
    if (salvo_ > atual_) salvo_ = -1;
    estados_.push_back(std::move(novo));
    atual_ = int(estados_.size()) - 1;
    Poda();
    emit Mudou();
}

void THistoricoForma::Poda()
{
    qsizetype total = 0;
    for (const Estado& e : estados_) total += e.dados.size();
    size_t tirar = 0;
    while (estados_.size() - tirar > 1 &&
           (int(estados_.size() - tirar) > kMaxEstados || total > kMaxBytes)) {
        total -= estados_[tirar].dados.size();
        ++tirar;
    }
    if (tirar == 0) return;
    estados_.erase(estados_.begin(), estados_.begin() + qsizetype(tirar));
    atual_ -= int(tirar);
    salvo_ = salvo_ >= int(tirar) ? salvo_ - int(tirar) : -1;
}

void THistoricoForma::MarcaSalva()
{
    Registra();
    salvo_ = atual_;
}

void THistoricoForma::JanelaMudou()
{
    if (restaurando_ || atual_ < 0) return;
    // Read once the window's own handling of the move is over.
    janelaMudou_ = true;
    adiado_.start();
}

void THistoricoForma::Rebaseia()
{
    janelaMudou_ = false;
    // A change marked before the window moved keeps the place it was made at.
    Registra();
    if (atual_ < 0 || !FormForma) return;
    const QRect agora = FormForma->BoundsRect();
    const QRect antes = estados_[size_t(atual_)].lugar;
    if (agora == antes) return;  // the window system only confirmed what a step did
    const int dx = agora.x() - antes.x(), dy = agora.y() - antes.y();
    const int dw = agora.width() - antes.width(), dh = agora.height() - antes.height();
    for (Estado& e : estados_)
        e.lugar = QRect(e.lugar.x() + dx, e.lugar.y() + dy, std::max(0, e.lugar.width() + dw),
                        std::max(0, e.lugar.height() + dh));
}

bool THistoricoForma::PodeDesfazer() const { return atual_ > 0 || (pendente_ && atual_ >= 0); }

bool THistoricoForma::PodeRefazer() const { return !pendente_ && atual_ >= 0 && atual_ + 1 < int(estados_.size()); }

bool THistoricoForma::Desfazer()
{
    if (janelaMudou_) Rebaseia();
    Registra();
    return atual_ > 0 && Vai(atual_ - 1);
}

bool THistoricoForma::Refazer()
{
    if (janelaMudou_) Rebaseia();
    Registra();
    return atual_ >= 0 && atual_ + 1 < int(estados_.size()) && Vai(atual_ + 1);
}

bool THistoricoForma::Vai(int alvo)
{
    TFormForma* forma = FormForma;
    if (!forma) return false;
    const Estado& destino = estados_[size_t(alvo)];
    const Estado& presente = estados_[size_t(atual_)];

    // What was selected, by name, to select again what still exists.
    QStringList selecionados;
    for (int i = 0; i < motor_->SelectedCount(); ++i)
        if (TControl* c = motor_->Selected(i)) selecionados << c->Name();
    TComponent* noEditor = Ferramentas().Propriedades().ComponenteSelecionado();
    const QString nomeNoEditor = noEditor && noEditor != forma ? noEditor->Name() : QString();

    // Properties of the surface itself that the present state holds and the
    // one to go to does not: reading leaves those alone, so they go back to
    // their defaults here.
    QStringList padroes;
    const QSet<QString> doDestino = PropriedadesDaRaiz(destino.dados);
    for (const QString& nome : PropriedadesDaRaiz(presente.dados))
        if (!doDestino.contains(nome) && !DaJanela(nome)) padroes << nome;

    restaurando_ = true;
    motor_->UnselectAll();
    bool leu = false;
    try {
        LeSuperficie(forma, destino.dados);
        leu = true;
    } catch (const std::exception& e) {
        // The state the surface had is read back, so no half-read form stays.
        try {
            LeSuperficie(forma, presente.dados);
        } catch (const std::exception&) {
        }
        forma->SetName(QStringLiteral("FormForma"));
        restaurando_ = false;
        ReportException(e);
    }
    if (!leu) {
        forma->ElevaIcones();
        Ferramentas().Propriedades().AtualizaListaComponentes();
        emit Mudou();
        return false;
    }
    forma->SetName(QStringLiteral("FormForma"));
    for (const QString& nome : padroes) PoePadrao(forma, nome);
    forma->SetBounds(destino.lugar.x(), destino.lugar.y(), destino.lugar.width(), destino.lugar.height());
    forma->ElevaIcones();
    atual_ = alvo;
    forma->Alterada = atual_ != salvo_;

    Ferramentas().Propriedades().AtualizaListaComponentes();
    if (motor_->BaseControl() == forma) {
        for (const QString& nome : selecionados) {
            auto* c = dynamic_cast<TControl*>(forma->FindComponent(nome));
            if (c && motor_->IsDesignedControl(c)) motor_->SelectControl(c);
        }
        if (motor_->SelectedCount() == 1) {
            motor_->UpdateGrabHandles();
            motor_->ShowGrabHandles_(true);
        }
    }
    QString atual = nomeNoEditor;
    if (motor_->SelectedCount() > 0) atual = motor_->Selected(0)->Name();
    if (atual.isEmpty() || !forma->FindComponent(atual)) atual = forma->Name();
    Ferramentas().Propriedades().SelecionaComponente(atual, true);
    restaurando_ = false;
    emit Mudou();
    return true;
}
