// Palette glyphs: a picture of its own for every class, drawn when its sheet
// first shows, crisp at twice the density and kept at its logical size in a
// saved form. Pictures of each sheet and of every glyph are left in
// screenshots/ for a person to look at.
#include "AmbienteProjeto.h"

#include "platform/data/ZDataset.h"
#include "platform/streaming/FormFile.h"
#include "velmora/project/Paleta.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QSvgRenderer>
#include <map>

namespace {
const QString kPasta = QStringLiteral(VELMORA_BINARY_DIR "/screenshots");

// Whether anything at all is drawn.
bool TemDesenho(const QImage& img)
{
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (qAlpha(a.pixel(x, y)) > 0) return true;
    return false;
}

// The rectangle of pixels that differ from the corner's.
QRect Desenhado(const QImage& img)
{
    const QImage a = img.convertToFormat(QImage::Format_ARGB32);
    const QRgb fundo = a.pixel(0, 0);
    QRect r;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != fundo) r |= QRect(x, y, 1, 1);
    return r;
}

QString Chave(const BotaoPaleta& b)
{
    return b.Tipo == TipoCriacao::Parametros ? QStringLiteral("Parametros") : QString::fromLatin1(b.Classe);
}
} // namespace

TEST_F(AmbienteProjeto, CadaAbaMostraUmGlyphProprioPorBotao)
{
    QDir().mkpath(kPasta);
    // A sheet not shown yet keeps its buttons off it, with no window made for
    // any of them; they are there once it shows, or once one is named.
    EXPECT_EQ(FormProjeto->Aba(QStringLiteral("TelaComponentesWin32"))->ControlCount(), 1);  // its cursor
    for (QWidget* w : QApplication::topLevelWidgets()) {
        const TControl* c = TControl::FromWidget(w);
        EXPECT_FALSE(c && As<TSpeedButton>(c)) << c->Name().toStdString();
    }
    // Only the sheet on show has drawn its glyphs.
    EXPECT_TRUE(FormProjeto->BotaoPaleta(QStringLiteral("BAdicionalTBitBtn"))->Glyph()->Empty());
    for (const AbaPaleta& a : DescricaoPaleta()) {
        const QString nome = QString::fromLatin1(a.Objeto);
        SCOPED_TRACE(nome.toStdString());
        FormProjeto->TelaComponentes->SetActivePage(FormProjeto->Aba(nome));
        QApplication::processEvents();
        TTabSheet* aba = FormProjeto->Aba(nome);
        EXPECT_EQ(aba->ControlCount(), int(a.Botoes.size()) + 1);
        std::vector<TSpeedButton*> botoes;
        for (const BotaoPaleta& b : a.Botoes) botoes.push_back(FormProjeto->BotaoPaleta(QString::fromLatin1(b.Objeto)));
        for (size_t i = 0; i < botoes.size(); ++i) {
            const BotaoPaleta& b = a.Botoes[i];
            ASSERT_NE(botoes[i], nullptr) << b.Objeto;
            EXPECT_EQ(botoes[i]->Parent(), aba) << b.Objeto;
            EXPECT_TRUE(botoes[i]->Widget()->isVisible()) << b.Objeto;
            const QImage glyph = botoes[i]->Glyph()->Image();
            EXPECT_TRUE(TemDesenho(glyph)) << b.Objeto;
            EXPECT_EQ(glyph.deviceIndependentSize(), QSizeF(24, 24)) << b.Objeto;
            EXPECT_EQ(botoes[i]->Hint(), QString::fromUtf8(b.Dica));
            if (!botoes[i]->Enabled()) continue;
            for (size_t j : {i - 1, i + 1}) {
                if (j < botoes.size()) {
                    EXPECT_NE(glyph, botoes[j]->Glyph()->Image()) << b.Objeto << " and " << a.Botoes[j].Objeto;
                }
            }
        }
        const QString arquivo = kPasta + QStringLiteral("/palette-%1.png").arg(nome.mid(15));
        EXPECT_TRUE(FormProjeto->TelaComponentes->Widget()->grab().save(arquivo)) << arquivo.toStdString();
    }
}

// Every class of the palette has its own picture among the resources, each
// different from the others and from the generic one, which a class without
// a picture gets.
TEST_F(AmbienteProjeto, GlyphsDeTodasAsClassesEFolhaDeConferencia)
{
    std::vector<QString> chaves;
    for (const AbaPaleta& a : DescricaoPaleta())
        for (const BotaoPaleta& b : a.Botoes)
            if (std::find(chaves.begin(), chaves.end(), Chave(b)) == chaves.end()) chaves.push_back(Chave(b));
    const QImage generico = GlyphPaleta(QStringLiteral("TClasseSemDesenho"), 1);
    ASSERT_TRUE(TemDesenho(generico));
    EXPECT_EQ(generico.size(), QSize(24, 24));
    std::map<QString, QString> vistos;  // picture bytes -> class
    for (const QString& c : chaves) {
        SCOPED_TRACE(c.toStdString());
        EXPECT_TRUE(QSvgRenderer(QStringLiteral(":/velmora/project/glyphs/palette/%1.svg").arg(c)).isValid());
        const QImage g = GlyphPaleta(c, 1);
        EXPECT_NE(g, generico);
        const QString bytes = QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(g.constBits()),
                                                             int(g.sizeInBytes())).toBase64());
        const auto [onde, novo] = vistos.emplace(bytes, c);
        EXPECT_TRUE(novo) << "same picture as " << onde->second.toStdString();
    }

    // All glyphs at 24 and at 48 pixels, on a button's face, named.
    const int colunas = 6, largura = 180, altura = 60;
    QImage folha(colunas * largura, int((chaves.size() + colunas - 1) / colunas) * altura, QImage::Format_ARGB32);
    folha.fill(QColor(240, 240, 240));
    QPainter p(&folha);
    QFont f;
    f.setPixelSize(10);
    p.setFont(f);
    for (size_t i = 0; i < chaves.size(); ++i) {
        const int x = int(i % colunas) * largura, y = int(i / colunas) * altura;
        p.drawImage(QPoint(x + 4, y + 14), GlyphPaleta(chaves[i], 1));
        p.drawImage(QRect(x + 34, y + 2, 48, 48), GlyphPaleta(chaves[i], 2));
        p.drawText(QRect(x + 86, y + 18, largura - 88, 14), Qt::AlignLeft, chaves[i]);
    }
    p.end();
    QDir().mkpath(kPasta);
    EXPECT_TRUE(folha.save(kPasta + QStringLiteral("/palette-glyphs.png")));
}

// The glyphs start-up shows were drawn when the program was built: what it
// reads back is, pixel for pixel, what rendering the SVG gives, for the
// palette at 1x and 2x, the generic glyph and the toolbar's.
TEST(GlyphsProntos, SaoOsMesmosPixelsQueODesenhoDoSvg)
{
    auto desenho = [](const QString& svg, int pixels) {
        QImage img(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        QSvgRenderer(svg).render(&p, QRectF(0, 0, pixels, pixels));
        return img;
    };
    for (const char* classe : {"TEdit", "TDBGrid", "TRLReport", "Parametros"})
        for (int razao : {1, 2}) {
            SCOPED_TRACE(std::string(classe) + " @" + std::to_string(razao));
            const QString nome = QString::fromLatin1(classe);
            EXPECT_TRUE(QFile::exists(QStringLiteral(":/velmora/project/prontos/palette/%1@%2x.argb").arg(nome).arg(razao)));
            const QImage lido = GlyphPaleta(nome, razao);
            EXPECT_EQ(lido.devicePixelRatio(), razao);
            QImage esperado = desenho(QStringLiteral(":/velmora/project/glyphs/palette/%1.svg").arg(nome), 24 * razao);
            esperado.setDevicePixelRatio(razao);
            EXPECT_EQ(lido, esperado);
        }
    QImage generico = desenho(QStringLiteral(":/velmora/project/glyphs/componente.svg"), 24);
    EXPECT_EQ(GlyphPaleta(QStringLiteral("TClasseSemDesenhoPronto"), 1), generico);
    for (const char* nome : {"nova", "abre", "salva", "propriedades", "executa", "para"}) {
        SCOPED_TRACE(nome);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/velmora/project/prontos/faixa/%1@1x.argb").arg(QLatin1String(nome))));
        EXPECT_EQ(GlyphFaixa(QString::fromLatin1(nome)), desenho(QStringLiteral(":/velmora/project/glyphs/%1.svg").arg(QLatin1String(nome)), 22));
    }
}

// Drawn for a screen of twice the density, a glyph has twice the pixels, sits
// in the middle of its 28 x 28 button like any other, and an icon saved in a
// form keeps the size it is laid out at.
TEST_F(AmbienteProjeto, GlyphDeDensidadeDuplaNoBotaoENoArquivo)
{
    const QImage duplo = GlyphPaleta(QStringLiteral("TOpenDialog"), 2);
    EXPECT_EQ(duplo.size(), QSize(48, 48));
    EXPECT_EQ(duplo.deviceIndependentSize(), QSizeF(24, 24));

    auto* botao = new TSpeedButton(FormForma);
    TBitmap glyph;
    glyph.SetImage(duplo);
    botao->SetGlyph(&glyph);
    botao->SetFlat(true);
    botao->SetParent(FormForma);
    botao->SetBounds(40, 40, 28, 28);
    QApplication::processEvents();
    const QRect r = Desenhado(botao->Widget()->grab().toImage());
    EXPECT_TRUE(QRect(2, 2, 24, 24).contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    EXPECT_GE(r.width(), 16);

    TBitmap lido;
    lido.ReadData(botao->Glyph()->WriteData());
    EXPECT_EQ(lido.Image().size(), QSize(24, 24));
    EXPECT_EQ(lido.Image().devicePixelRatio(), 1.0);
    delete botao;
}

// The icon of a non-visual component shows the picture of the palette button
// that made it.
TEST_F(AmbienteProjeto, IconeNaSuperficieMostraOGlyphDoBotao)
{
    ModoEdicao();
    const struct { const char* botao; QPoint onde; } soltos[] = {{"BDialogosAbrir", {20, 3}},
                                                                 {"BDialogosSalvar", {60, 3}}};
    for (const auto& s : soltos) {
        TComponent* dialogo = Solta("TelaComponentesDialogos", s.botao, FormForma, s.onde);
        ASSERT_NE(dialogo, nullptr) << s.botao;
        const QImage daPaleta = FormProjeto->BotaoPaleta(QString::fromLatin1(s.botao))->Glyph()->Image();
        ASSERT_TRUE(TemDesenho(daPaleta));
        TSpeedButton* icone = nullptr;
        for (TComponent* c : FormForma->ComponentList())
            if (auto* b = As<TSpeedButton>(c); b && b->Tag() == 65000 && b->Hint() == dialogo->Name()) icone = b;
        ASSERT_NE(icone, nullptr) << s.botao;
        EXPECT_EQ(icone->Glyph()->Image(), daPaleta) << s.botao;
    }
    QApplication::processEvents();
    QDir().mkpath(kPasta);
    const QString arquivo = kPasta + QStringLiteral("/palette-icons-on-surface.png");
    EXPECT_TRUE(FormForma->Widget()->grab(QRect(0, 0, 120, 40)).save(arquivo));
}

// An icon a form file keeps without its picture shows the palette's picture of
// the component it stands for, and the form is written back as it was read.
TEST_F(AmbienteProjeto, IconeSemGlyphNoArquivoMostraODaClasseSemMudarAForma)
{
    auto* query = new TZQuery(FormForma);
    query->SetName(QStringLiteral("qryPedidos"));
    auto* semDesenho = new TSpeedButton(FormForma);
    semDesenho->SetName(QStringLiteral("IIconeInvisibel1"));
    semDesenho->SetTag(65000);
    semDesenho->SetHint(QStringLiteral("qryPedidos"));
    semDesenho->SetParent(FormForma);
    semDesenho->SetBounds(8, 2, 28, 28);
    auto* comDesenho = new TSpeedButton(FormForma);
    comDesenho->SetName(QStringLiteral("IIconeInvisibel2"));
    comDesenho->SetTag(65000);
    comDesenho->SetHint(QStringLiteral("qryPedidos"));
    comDesenho->SetParent(FormForma);
    TBitmap proprio;
    QImage vermelho(24, 24, QImage::Format_ARGB32);
    vermelho.fill(Qt::red);
    proprio.SetImage(vermelho);
    comDesenho->SetGlyph(&proprio);
    const QByteArray antes = streaming::WriteFormFile(FormForma);

    FormForma->ElevaIcones();
    EXPECT_EQ(semDesenho->ShownGlyph(), GlyphPaleta(QStringLiteral("TZQuery"), FormForma->Widget()->devicePixelRatioF()));
    EXPECT_TRUE(semDesenho->Glyph()->Empty());
    EXPECT_TRUE(comDesenho->ShownGlyph().isNull());
    EXPECT_EQ(streaming::WriteFormFile(FormForma), antes);
    // The button paints the picture: without it, it looks otherwise.
    QApplication::processEvents();
    const QImage comPintura = semDesenho->Widget()->grab().toImage();
    semDesenho->SetShownGlyph(QImage());
    QApplication::processEvents();
    EXPECT_NE(semDesenho->Widget()->grab().toImage(), comPintura);
}
