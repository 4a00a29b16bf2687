/*
 * Gives the streaming tests an owning pointer for components, a one-call writer and a form that
 * exercises many kinds of value. MakeRichForm returns a form without an owner, so the caller must
 * free it, usually through OwnedComponent; the components below it go with their owners.
 */
#pragma once
// Shared helpers of the streaming tests: a rich test form and stream shortcuts.
#include "SampleClasses.h"
#include "platform/streaming/Reader.h"
#include "platform/streaming/Writer.h"

#include <memory>

struct FreeComponent {
    void operator()(TComponent* c) const { if (c) c->Free(); }
};
using OwnedComponent = std::unique_ptr<TComponent, FreeComponent>;

// With extendedFloats set, a Currency value such as Amount is written with the Extended tag
// instead of its own.
inline QByteArray WriteRoot(TComponent* root, bool extendedFloats = false)
{
    QByteArray out;
    TWriter w(out);
    w.SetExtendedFloats(extendedFloats);
    w.WriteRootComponent(root);
    return out;
}

// Form1 owns Gadget1 (non-visual), Panel1 (parented to the form) and Widget1
// (parented to Panel1, linked to Gadget1) and Grid1 with a collection and Cell1.
inline TTestForm* MakeRichForm()
{
    auto* form = new TTestForm(nullptr);
    form->SetName("Form1");
    form->SetTag(-5);
    auto* g = new TGadget(form);
    g->SetName("Gadget1");
    g->count = 70000;
    g->big = -5000000000LL;
    // 300 letters plus it's make 304 bytes, too long for a string with a one-byte length.
    g->caption = QString(300, u'x') + "it's";
    g->title = QString::fromUtf8("Ação ✓");
    g->enabled = true;
    g->shade = shDark;
    g->edges = TEdges{edTop, edBottom};
    g->ratio = 2.75;
    g->lines.SetStrings({"one", "", "três"});
    g->line.width = 3;
    // The length is given because the data starts with a zero byte, which would end a C string at
    // once.
    g->data = QByteArray("\x00\x01\xFEzz", 5);
    g->onClick.SetName("Gadget1Click");
    auto* panel = new TPanelBox(form);
    panel->SetName("Panel1");
    panel->SetParentComponent(form);
    panel->left = 16;
    auto* w = new TWidget(form);
    w->SetName("Widget1");
    w->SetParentComponent(panel);
    w->left = -3;
    w->font.SetName("Arial");
    w->font.SetSize(12);
    w->font.SetStyle(TFontStyles{fsBold, fsUnderline});
    w->font.SetColor(clRed);
    w->color = 0x123456;
    w->scale = 1.25f;
    w->amount = 12.34;
    w->when = 45000.5;
    w->kind = kdThree;
    w->hint = QString::fromUtf8("Olá €");
    w->items.SetStrings({"a", "b"});
    w->SetLink(g);
    w->onChange.SetName("Widget1Change");
    // Gadget1 and Widget1 now name each other, so whichever is read first refers to a component
    // that does not exist yet.
    g->SetBuddy(w);
    auto* grid = new TGadgetGrid(form);
    grid->SetName("Grid1");
    grid->rows = 4;
    auto* col = static_cast<TGadgetColumn*>(grid->columns.Add());
    col->caption = "Code";
    col->width = 40;
    // Left at its defaults, to check that an omitted width reads back as 64.
    grid->columns.Add();
    auto* cell = new TGadget(grid);
    cell->SetName("Cell1");
    cell->SetBuddy(panel);
    return form;
}
