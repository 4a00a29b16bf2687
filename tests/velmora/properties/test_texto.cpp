// Property values as text: ordering and display of paths, reading each kind,
// writing texts back, the verified write and its error message.
#include "InspetorTeste.h"
#include "velmora/properties/PropriedadeTexto.h"

#include "platform/controls/ExtCtrls.h"
#include "platform/controls/Menus.h"

using namespace inspetor;

// Tests the conversion between properties and text: the order and indentation of paths, the text
// of a value by kind, and the way back through AtribuiTexto and AtribuiVerificado. ResolveCaminho
// turns a dotted path into the object that holds the property and the property's own name, and the
// read and write routines take that pair. The verified write reads the value back and keeps it
// only if the text matches what was typed.
TEST(TextoInspetor, OrderPutsPunctuationBeforeDigitsBeforeLettersIgnoringCase)
{
    struct { const char* a; const char* b; } menores[] = {
        {"Font", "Font.Charset"}, {"Font.Style", "FontX"}, {"Font.Style", "Font1"}, {"Font9", "FontA"},
        {"align", "Anchors"},     {"Button1: TButton", "Button10: TButton"}, {"Query1: TZQuery", "Query1CODIGO: TField"},
    };
    for (const auto& m : menores) {
        // Both directions are tested, since a pair that merely compared as equal would pass the
        // second check alone.
        EXPECT_TRUE(MenorTexto(m.a, m.b)) << m.a << " < " << m.b;
        EXPECT_FALSE(MenorTexto(m.b, m.a)) << m.b << " < " << m.a;
    }
    EXPECT_EQ(ComparaTexto("CAPTION", "caption"), 0);
}

TEST(TextoInspetor, DisplayNamesIndentThreeBlanksPerLevel)
{
    EXPECT_EQ(NomeExibido("Name"), "Name");
    EXPECT_EQ(NomeExibido("Font.Name"), "   Name");
    EXPECT_EQ(NomeExibido("Title.Font.Name"), "      Name");
}

TEST_F(InspetorTeste, ButtonListingEntersFontButNeverReferencesOrEvents)
{
    const QStringList l = ListaDePropriedades(botao);
    const int fonte = int(l.indexOf("Font"));
    ASSERT_GE(fonte, 0);
    EXPECT_EQ(l.mid(fonte, 8), QStringList({"Font", "Font.Charset", "Font.Color", "Font.Height", "Font.Name",
                                            "Font.Pitch", "Font.Size", "Font.Style"}));
    EXPECT_TRUE(l.contains("PopupMenu"));
    // A reference such as PopupMenu gets a row of its own, but the listing does not go on into the
    // component it points to, as it does with Font.
    EXPECT_FALSE(std::any_of(l.begin(), l.end(), [](const QString& s) { return s.startsWith("PopupMenu."); }));
    EXPECT_FALSE(l.contains("OnClick"));
    QStringList ordenada = l;
    std::sort(ordenada.begin(), ordenada.end(), MenorTexto);
    EXPECT_EQ(l, ordenada);
}

TEST_F(InspetorTeste, ValueTextsByKind)
{
    botao->Font()->SetStyle({fsBold, fsUnderline});
    botao->SetWidth(80);
    struct { const char* caminho; const char* texto; } casos[] = {
        {"Width", "80"}, {"Caption", "Button1"}, {"Visible", "True"}, {"Cancel", "False"},
        {"Font", "TFont"}, {"Font.Style", "[fsBold,fsUnderline]"}, {"Anchors", "[akLeft,akTop]"},
        {"PopupMenu", ""}, {"NoSuchProperty", ""},
    };
    for (const auto& c : casos) {
        // For "Font.Style" this yields the button's font and "Style". An unknown name must give an
        // empty text, not an error.
        const Caminho r = ResolveCaminho(botao, c.caminho);
        EXPECT_EQ(PropriedadeComoTexto(r.objeto, r.propriedade), c.texto) << c.caminho;
    }
    auto* menu = new TPopupMenu(forma);
    menu->SetName("PopupMenu1");
    botao->SetPopupMenu(menu);
    EXPECT_EQ(PropriedadeComoTexto(botao, "PopupMenu"), "PopupMenu1");
}

TEST_F(InspetorTeste, VerifiedWriteKeepsOnlyValuesThatReadBackAsTyped)
{
    const ContextoEscrita ctx{forma, "Button1"};
    struct { const char* caminho; const char* texto; const char* depois; } casos[] = {
        {"Width", "007", "75"},  {"Width", "7", "7"},           {"Cancel", "true", "False"},
        {"Cancel", "True", "True"}, {"Caption", "Ok", "Ok"},   {"Font.Style", "[fsItalic]", "[fsItalic]"},
        {"Font.Style", "[fsitalic, fsBold]", "[fsItalic]"},     {"Font.Name", "Arial", "Arial"},
        {"Caption", "", ""},
    };
    // The cases share one button and run in order. Width stays 75 after "007" and becomes 7 after
    // "7". "[fsitalic, fsBold]" reads back with other case and spacing, so the "[fsItalic]" of the
    // case before it remains.
    for (const auto& c : casos) {
        const Caminho r = ResolveCaminho(botao, c.caminho);
        AtribuiVerificado(r.objeto, r.propriedade, c.texto, ctx);
        EXPECT_EQ(PropriedadeComoTexto(r.objeto, r.propriedade), c.depois) << c.caminho << " := " << c.texto;
    }
}

TEST_F(InspetorTeste, SetTextTakesKnownNamesAndPassesOverTheRest)
{
    const TypeInfo* estilos = rtti::TypeOf<TFontStyles>();
    EXPECT_EQ(TextoParaConjunto(estilos, "[fsBold,fsStrikeOut]"), (1u << fsBold) | (1u << fsStrikeOut));
    // Unknown words and stray brackets are skipped, and a name given twice sets its bit once.
    EXPECT_EQ(TextoParaConjunto(estilos, "fsItalic xyz [ ] fsItalic"), 1u << fsItalic);
    EXPECT_EQ(TextoParaConjunto(estilos, "[]"), 0u);
}

TEST_F(InspetorTeste, ReferenceWriteFindsTheSurfaceComponentOrNone)
{
    auto* menu = new TPopupMenu(forma);
    menu->SetName("PopupMenu1");
    const ContextoEscrita ctx{forma, "Button1"};
    // The component is found whatever the case of its name; the empty text below clears the
    // reference.
    AtribuiTexto(botao, "PopupMenu", "popupmenu1", ctx);
    EXPECT_EQ(botao->PopupMenu(), menu);
    AtribuiTexto(botao, "PopupMenu", "", ctx);
    EXPECT_EQ(botao->PopupMenu(), nullptr);
}

TEST_F(InspetorTeste, FailedWriteRaisesTheFiveLineMessageAndKeepsTheValue)
{
    try {
        AtribuiVerificado(botao, "Width", "abc", {forma, "Button1"});
        FAIL() << "no error";
    } catch (const Exception& e) {
        // The message keeps its line breaks here. The messages window removes them, which is why
        // its lines show the five parts run together.
        const QStringList linhas = e.Message().split("\r\n");
        ASSERT_EQ(linhas.size(), 5) << e.Message().toStdString();
        EXPECT_EQ(linhas[0], "Erro na Atribuição da Propriedade \"Width\",");
        EXPECT_EQ(linhas[1], "para o Valor \"abc\",");
        EXPECT_EQ(linhas[2], "no Componente \"Button1\".");
        EXPECT_EQ(linhas[3], "10-O Erro foi o Seguinte:");
        EXPECT_TRUE(linhas[4].startsWith('"') && linhas[4].endsWith('"') && linhas[4].contains("abc")) << linhas[4].toStdString();
    }
    // The failed conversion must leave the width the button had before.
    EXPECT_EQ(botao->Width(), 75);
}
