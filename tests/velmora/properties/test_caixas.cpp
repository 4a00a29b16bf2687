// The string-list and picture dialogs.
#include "InspetorTeste.h"

#include "platform/controls/Buttons.h"
#include "platform/controls/ExtCtrls.h"
#include "platform/rtti/Graphics.h"
#include "velmora/properties/BoxImage.h"
#include "velmora/properties/BoxStrings.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QImageReader>
#include <QTemporaryDir>

// Runs the string-list and picture dialogs through scripted answers and compares what the caller's
// object holds after OK and after Cancel. ExecutaModalRotina clicks the buttons of the modal box
// and returns its result, while TCommonDialog::ExecuteRoutine answers the file dialogs with a
// prepared path. Both must be set before the call that opens a dialog, because the dialog is
// answered inside that call. The picture tests share a fixture that creates BoxImage anew and
// writes sample images to a temporary folder.
TEST_F(InspetorTeste, StringListCancelKeepsTheListEvenAfterConverter)
{
    TStringList lista(QStringList({"abc", "Def"}));
    ExecutaModalRotina = [](QDialog& d) {
        auto& caixa = dynamic_cast<TBoxStrings&>(d);
        caixa.BConverter->click();
        EXPECT_EQ(caixa.MStrings->toPlainText(), "ABC\nDEF");
        caixa.BCancela->click();
        return caixa.result();
    };
    EXPECT_FALSE(EditaStrings(&lista));
    EXPECT_EQ(lista.ToStringList(), QStringList({"abc", "Def"}));

    // The cancelled run left the list as it was, so this run starts again from abc and Def; only
    // the closing button differs.
    ExecutaModalRotina = [](QDialog& d) {
        auto& caixa = dynamic_cast<TBoxStrings&>(d);
        caixa.BConverter->click();
        caixa.BOk->click();
        return caixa.result();
    };
    EXPECT_TRUE(EditaStrings(&lista));
    EXPECT_EQ(lista.ToStringList(), QStringList({"ABC", "DEF"}));
}

// BoxImage is a global pointer, so it is created after the base set-up, deleted before the base
// tear-down and then set to null, which leaves no dangling pointer for the next test.
struct CaixaImagemTeste : InspetorTeste {
    QTemporaryDir pasta;
    void SetUp() override
    {
        InspetorTeste::SetUp();
        BoxImage = new TBoxImage();
    }
    void TearDown() override
    {
        delete BoxImage;
        BoxImage = nullptr;
        InspetorTeste::TearDown();
    }
    // The image is 12 by 9 pixels in one colour. Its width tells it apart from an empty picture
    // (0) and from the 4 by 4 one used below, and the unequal sides would reveal swapped
    // dimensions.
    QString Arquivo(const char* nome, QColor cor, const char* formato)
    {
        QImage img(12, 9, QImage::Format_RGB32);
        img.fill(cor);
        const QString caminho = pasta.filePath(nome);
        EXPECT_TRUE(img.save(caminho, formato));
        return caminho;
    }
};

TEST_F(CaixaImagemTeste, ClearThenOpenKeepsTheFilesPictureButImagemAtualCleared)
{
    const QString arquivo = Arquivo("azul.png", Qt::blue, "PNG");
    // A picture must be present first, so that Clear has something to remove; a width of 12
    // afterwards can only come from the file.
    BoxImage->Figura->SetImage(QImage(4, 4, QImage::Format_RGB32));
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        static_cast<TOpenDialog&>(d).SetFileName(arquivo);
        return true;
    };
    ExecutaModalRotina = [](QDialog& d) {
        auto& caixa = dynamic_cast<TBoxImage&>(d);
        EXPECT_EQ(caixa.ImagemAtual, caixa.Figura);
        caixa.BLimpa->click();
        EXPECT_TRUE(caixa.Figura->Empty());
        caixa.BAbre->click();
        caixa.BOk->click();
        return caixa.result();
    };
    EXPECT_EQ(BoxImage->Executa(), QDialog::Accepted);
    EXPECT_EQ(BoxImage->Figura->Width(), 12);
    EXPECT_EQ(BoxImage->Figura->Image().pixelColor(3, 3), QColor(Qt::blue));
    // Clear sets ImagemAtual to null and opening a file does not set it again, even though Figura
    // now holds the new picture.
    EXPECT_EQ(BoxImage->ImagemAtual, nullptr);
    EXPECT_FALSE(BoxImage->Imagem->pixmap().isNull());
}

TEST_F(CaixaImagemTeste, SaveWritesTheFormatTheNameAsksFor)
{
    BoxImage->Figura->SetImage(QImage(Arquivo("v.bmp", Qt::red, "BMP")));
    for (const char* nome : {"saida.bmp", "saida.png", "saida.jpg"}) {
        const QString destino = pasta.filePath(nome);
        TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
            static_cast<TSaveDialog&>(d).SetFileName(destino);
            return true;
        };
        BoxImage->BSalvaClick();
        QImageReader leitor(destino);
        // The expected format is taken from the file name: saida.jpg gives jpg, which becomes jpeg
        // because Qt's reader reports that name. The source was a BMP, so the other two names
        // prove a conversion.
        EXPECT_EQ(leitor.format(), QByteArray(nome).split('.').last().replace("jpg", "jpeg")) << nome;
        EXPECT_EQ(leitor.read().size(), QSize(12, 9)) << nome;
    }
}

TEST_F(CaixaImagemTeste, SpeedButtonGlyphClearedInTheDialogIsCleared)
{
    auto* rapido = new TSpeedButton(forma);
    rapido->SetName("SpeedButton1");
    rapido->SetParent(forma);
    QImage glifo(16, 16, QImage::Format_RGB32);
    glifo.fill(Qt::green);
    rapido->Glyph()->SetImage(glifo);
    F().AtualizaListaComponentes();
    F().SelecionaComponente("SpeedButton1", true);
    ClicaLinha("Glyph");
    ASSERT_TRUE(F().PPropriedade->isVisible());
    ExecutaModalRotina = [](QDialog& d) {
        auto& caixa = dynamic_cast<TBoxImage&>(d);
        EXPECT_EQ(caixa.Figura->Width(), 16);  // a copy of the glyph
        caixa.BLimpa->click();
        caixa.BOk->click();
        return caixa.result();
    };
    F().BBotaoDialogo->click();
    EXPECT_TRUE(rapido->Glyph()->Empty());
}

TEST_F(CaixaImagemTeste, ImagePictureTakesTheDialogsPictureOnlyOnOk)
{
    auto* imagem = new TImage(forma);
    imagem->SetName("Image1");
    imagem->SetParent(forma);
    const QString arquivo = Arquivo("verde.bmp", Qt::green, "BMP");
    F().AtualizaListaComponentes();
    F().SelecionaComponente("Image1", true);
    TCommonDialog::ExecuteRoutine = [&](TCommonDialog& d) {
        static_cast<TOpenDialog&>(d).SetFileName(arquivo);
        return true;
    };
    // Cancel has to come first, while the picture is still empty: the width stays 0, and the
    // second pass with OK makes it 12.
    for (bool ok : {false, true}) {
        ExecutaModalRotina = [ok](QDialog& d) {
            auto& caixa = dynamic_cast<TBoxImage&>(d);
            caixa.BAbre->click();
            (ok ? caixa.BOk : caixa.BCancela)->click();
            return caixa.result();
        };
        F().EditaImagem();
        EXPECT_EQ(imagem->Picture()->Width(), ok ? 12 : 0);
    }
}
