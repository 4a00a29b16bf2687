// The host bridge over the component model: components of the form by name,
// published properties (nested, enumerations and sets by name), libraries
// loaded always or on "uses", by-reference arguments, and the scripter
// components with their event bindings.
#include "platform/script/Library.h"
#include "platform/script/Scripter.h"

#include "platform/rtti/Font.h"
#include "platform/rtti/PropAccess.h"

#include <gtest/gtest.h>

// Runs small Pascal scripts against a form with two controls and checks what they change in the
// C++ objects, what they print and which errors come back. The fixture registers the control's
// class and a test library, builds the form with a scripter on it, and collects script output in a
// string; a test then hands its source to Run. Handlers that a script binds stay on the controls
// after Run returns, so a test can fire them later from C++ through Click and PressKey.
VCL_ENUM(TTestAlign, taNoneX, taTopX, taClientX)
VCL_ENUM(TTestOption, toFirstX, toSecondX, toThirdX)
VCL_SET(TTestOptions, TTestOption)

namespace {

class TTestControl : public TComponent {
    VCL_DECLARE_CLASS(TTestControl)
public:
    using TComponent::TComponent;
    QString caption;
    int left = 0;
    TTestAlign align = taNoneX;
    TTestOptions options;
    TFont font;
    // Hands out the address of the member itself, so a nested write such as Label1.Font.Size := 12
    // lands in this control's font and not in a copy.
    TFont* Font() const { return const_cast<TFont*>(&font); }
    // Assigning a whole font copies its contents, so the control keeps its own TFont and takes no
    // ownership of the one passed in.
    void SetFont(TFont* f) { font.Assign(f); }
    MethodRef onClick;
    MethodRef onKey;  // (Sender, var Key)
    void Click() { if (onClick) onClick.Call({QVariant::fromValue<TObject*>(this)}); }
    // Returns the key as the handler left it. The key travels as the second entry of a named list,
    // because a var parameter is written back into that list; with no handler the value comes back
    // unchanged. With the handler that turns 13 into 9, PressKey(13) gives 9 and PressKey(65)
    // gives 65.
    int PressKey(int key)
    {
        QVariantList args{QVariant::fromValue<TObject*>(this), key};
        if (onKey) onKey.Invoke(args);
        return args[1].toInt();
    }
};

const TypeInfo* KeyEventType()
{
    // Built once and kept, so each call returns the same pointer. The true on Key marks it as
    // passed by reference, which is what lets a script handler declare it var.
    static const TypeInfo* t = rtti::MakeEvent("TTestKeyEvent", {{"Sender", "TObject"}, {"Key", "Word", true}});
    return t;
}

VCL_DEFINE_CLASS(TTestControl, TComponent, [](ClassBuilder<TTestControl>& b) {
    b.Str<&TTestControl::caption, &TTestControl::caption>("Caption");
    b.Int<&TTestControl::left, &TTestControl::left>("Left");
    b.Enum<&TTestControl::align, &TTestControl::align>("Align", taNoneX);
    b.SetProp<&TTestControl::options, &TTestControl::options>("Options");
    b.Obj<&TTestControl::Font, &TTestControl::SetFont>("Font", rtti::TypeFontClass());
    b.Event<&TTestControl::onClick>("OnClick");
    // OnKey passes its own event type because its parameters differ from the plain Sender of
    // OnClick.
    b.Event<&TTestControl::onKey>("OnKey", KeyEventType());
})

// A library of the kind platform modules register: a class method with a
// by-reference argument, a global routine and a constant.
class TestLibrary : public script::TatScripterLibrary {
public:
    QString LibraryName() const override { return "TestLib"; }
    void Init(script::LibraryDefiner& d) override
    {
        // Returns the new position, not the distance: from 0, MoveBy(3) gives 3 and a following
        // MoveBy(4) gives 7.
        d.DefineClass("TTestControl").DefineMethod("MoveBy", 1, script::ResultKind::Integer, [](script::MethodCall& m) {
            auto* c = static_cast<TTestControl*>(m.Self());
            c->left += m.Arg(0).toInt();
            m.SetResult(c->left);
        });
        // The closing {1, 2} lists the by-reference arguments, counted from zero, so the script
        // must pass variables there. Both are written even when the text does not split in two,
        // since value() gives an empty string for a part that is absent; the result is True for
        // exactly two parts.
        d.DefineMethod("SplitName", 3, script::ResultKind::Boolean, [](script::MethodCall& m) {
            QStringList parts = m.Arg(0).toString().split(' ');
            m.SetArg(1, parts.value(0));
            m.SetArg(2, parts.value(1));
            m.SetResult(parts.size() == 2);
        }, {1, 2});
        d.AddConstant("TestAnswer", 42);
    }
};

class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        rtti::RegisterClass(TTestControl::StaticClass());
        script::RegisterScriptClasses();
        // Registered this way, the library stays out of a script until a uses clause names it.
        script::RegisterScripterLibrary<TestLibrary>(true);
        // The form owns the controls and the scripter created below, and their names are the
        // identifiers the scripts use for them.
        form = new TComponent(nullptr);
        form->SetName("Form1");
        button = new TTestControl(form);
        button->SetName("Button1");
        label = new TTestControl(form);
        label->SetName("Label1");
        scripter = new TatPascalFormScripter(form);
        scripter->SetName("atPascalFormScripter1");
        // Output is appended and not cleared between runs, so an expectation on out covers all the
        // scripts a test has run so far.
        scripter->ScriptEngine().Hooks().write = [this](const std::string& s) { out += s; };
    }
    void TearDown() override
    {
        // Frees the owned controls and scripter too, so they must not be freed again here. A test
        // may free one earlier, as its owner then no longer holds it.
        form->Free();
        // The registration is not tied to the form, so it has to be undone here before the next
        // SetUp registers the library again.
        script::UnregisterScripterLibraries("TestLib");
    }
    void Run(const QString& src)
    {
        scripter->SourceCode()->SetText(src);
        scripter->Execute();
    }
    TComponent* form = nullptr;
    TTestControl* button = nullptr;
    TTestControl* label = nullptr;
    TatPascalFormScripter* scripter = nullptr;
    std::string out;
};

} // namespace

TEST_F(HostTest, ComponentsByNameWithNestedEnumAndSetProperties)
{
    // Set from C++ so that the script first reads 8 into the caption and only then writes 12; the
    // checks on both values prove that order.
    label->font.SetSize(8);
    Run("begin\n"
        "  Label1.Caption := 'Total: ' + IntToStr(Label1.Font.Size);\n"
        "  Label1.Font.Size := 12;\n"
        "  Label1.Font.Style := [fsBold, fsItalic];\n"
        "  Button1.Align := taClientX;\n"
        "  Button1.Options := [toSecondX, toThirdX];\n"
        "  Button1.Left := Button1.Left + 5;\n"
        "  if fsBold in Label1.Font.Style then WriteLn('bold');\n"
        "  if Button1.Align = taClientX then WriteLn('client');\n"
        "  WriteLn(Form1.Name, ' ', Button1.ClassName);\n"
        "  with Label1 do\n"
        "  begin\n"
        "    Left := 40;\n"
        "    Font.Name := 'Arial';\n"
        "  end;\n"
        "end.");
    EXPECT_EQ(label->left, 40);
    EXPECT_EQ(label->font.Name(), "Arial");
    EXPECT_EQ(label->caption, "Total: 8");
    EXPECT_EQ(label->font.Size(), 12);
    EXPECT_TRUE(label->font.Style().Contains(fsBold));
    EXPECT_TRUE(label->font.Style().Contains(fsItalic));
    EXPECT_FALSE(label->font.Style().Contains(fsUnderline));
    EXPECT_EQ(button->align, taClientX);
    EXPECT_TRUE(button->options.Contains(toThirdX));
    EXPECT_FALSE(button->options.Contains(toFirstX));
    // The Left := 40 inside the with block went to Label1, so the button holds just 0 + 5.
    EXPECT_EQ(button->left, 5);
    EXPECT_EQ(out, "bold\nclient\nForm1 TTestControl\n");
}

TEST_F(HostTest, FormNamesTheScriptsOwnForm)
{
    // Form is not the component's name, which is Form1; the two spellings also show that letter
    // case does not matter.
    Run("begin\n  WriteLn(Form.Name, ' ', form.ClassName);\nend.");
    EXPECT_EQ(out, "Form1 TComponent\n");
}

TEST_F(HostTest, BadPropertyWriteFailsWithItsMessage)
{
    EXPECT_THROW(Run("begin Button1.Nothing := 1; end."), EScriptError);
    try {
        Run("begin\n  Button1.Align := 99;\nend.");
        FAIL();
    } catch (const EScriptError& e) {
        EXPECT_TRUE(e.Message().startsWith("2, 3: ")) << e.Message().toStdString();
    }
}

TEST_F(HostTest, LibraryLoadsOnUsesIgnoringCase)
{
    EXPECT_THROW(Run("begin Button1.MoveBy(3); end."), EScriptError);  // not loaded: MoveBy is unknown
    Run("uses TESTLIB;\n"
        "var first, last: string;\n"
        "begin\n"
        "  WriteLn(Button1.MoveBy(3), ' ', Button1.MoveBy(4));\n"
        "  if SplitName('Ada Lovelace', first, last) then WriteLn(last, ', ', first);\n"
        "  WriteLn(TestAnswer);\n"
        "end.");
    // The first script failed without moving the button, so the calls count up from 0: 3, then 7.
    EXPECT_EQ(out, "3 7\nLovelace, Ada\n42\n");
}

TEST_F(HostTest, WritingBackAValueArgumentFails)
{
    try {
        Run("uses TestLib; var a: string; begin SplitName('x y', a, 'literal'); end.");
        FAIL();
    } catch (const EScriptError& e) {
        // The number counts from zero: argument 2 is the third one, the literal, while the
        // variable a before it is acceptable.
        EXPECT_TRUE(e.Message().endsWith("Method expects argument 2 as variable reference")) << e.Message().toStdString();
    }
}

TEST_F(HostTest, StringListsThroughTheClassesLibrary)
{
    Run("var L: TStringList; i: Integer;\n"
        "begin\n"
        "  L := TStringList.Create;\n"
        "  try\n"
        "    L.Add('pear'); L.Add('apple'); L.Values['size'] := 'big';\n"
        "    L.Sorted := True;\n"
        "    for i := 0 to L.Count - 1 do WriteLn(L[i]);\n"
        "    WriteLn(L.Values['size'], ' ', L.IndexOf('PEAR'), ' ', L.CommaText);\n"
        "  finally\n"
        "    L.Free;\n"
        "  end;\n"
        "end.");
    // Sorting puts apple before pear, and setting Values['size'] has added the line size=big.
    // IndexOf finds PEAR at 1, so it ignores case.
    EXPECT_EQ(out, "apple\npear\nsize=big\nbig 1 apple,pear,size=big\n");
}

TEST_F(HostTest, EventBoundByProcedureNameWithSenderAndVarParameters)
{
    Run("procedure Button1Click(Sender: TObject);\n"
        "begin\n"
        "  Label1.Caption := 'clicked by ' + Sender.Name;\n"
        "end;\n"
        "procedure KeyHandler(Sender: TObject; var Key: Word);\n"
        "begin\n"
        "  if Key = 13 then Key := 9;\n"
        "end;\n"
        "begin\n"
        "  Button1.OnClick := 'Button1Click';\n"
        "  Button1.OnKey := 'KeyHandler';\n"
        "end.");
    // The script assigns the procedure's name as a string, and the event reports that same name.
    EXPECT_EQ(button->onClick.Name(), "Button1Click");
    button->Click();
    EXPECT_EQ(label->caption, "clicked by Button1");
    EXPECT_EQ(button->PressKey(13), 9);
    EXPECT_EQ(button->PressKey(65), 65);
    // An unknown procedure is refused while the script runs or compiles, not later when the event
    // fires.
    EXPECT_THROW(Run("begin Button1.OnClick := 'NoSuchProc'; end."), EScriptError);
}

TEST_F(HostTest, AddOnBottomRunsAfterTheExistingHandlerAndBrokerRestoresIt)
{
    std::vector<std::string> order;
    button->onClick.Assign("Existing", [&](QVariantList&) { order.push_back("existing"); });
    // Replaces the fixture's hook so that script output and the C++ handler write to one list,
    // which makes their order visible.
    scripter->ScriptEngine().Hooks().write = [&](const std::string& s) { order.push_back(s); };
    scripter->ReleaseEventBindings();
    // Set before Run so that the mode is in force when the script assigns the event.
    scripter->SetEventSetMode(script::esAddEventOnBottom);
    Run("procedure OnClickScript(Sender: TObject); begin Write('script'); end;\n"
        "begin Button1.OnClick := 'OnClickScript'; end.");
    button->Click();
    EXPECT_EQ(order, (std::vector<std::string>{"existing", "script"}));
    // Two handlers run, but only the one the script bound is counted.
    EXPECT_EQ(scripter->EventBindingCount(), 1);
    scripter->ReleaseEventBindings();
    order.clear();
    button->Click();
    EXPECT_EQ(order, (std::vector<std::string>{"existing"}));
    EXPECT_EQ(scripter->EventBindingCount(), 0);
}

TEST_F(HostTest, ScriptErrorInAnEventReachesTheCallerAsAnException)
{
    Run("procedure Boom(Sender: TObject); begin raise Exception.Create('bad click'); end;\n"
        "begin Button1.OnClick := 'Boom'; end.");
    try {
        button->Click();
        FAIL();
    } catch (const Exception& e) {
        EXPECT_TRUE(e.Message().contains("bad click"));
        EXPECT_TRUE(e.Message().startsWith("Boom: 1, "));
    }
}

TEST_F(HostTest, FreedComponentDropsItsBinding)
{
    Run("procedure Nop(Sender: TObject); begin end; begin Label1.OnClick := 'Nop'; Button1.OnClick := 'Nop'; end.");
    // Bindings are counted per event, so one procedure bound to two controls counts twice.
    EXPECT_EQ(scripter->EventBindingCount(), 2);
    label->Free();
    label = nullptr;
    EXPECT_EQ(scripter->EventBindingCount(), 1);
    scripter->ReleaseEventBindings();  // must not touch the freed label
    // Nothing was assigned before the script's handler, so releasing it leaves the event empty.
    EXPECT_FALSE(button->onClick.HasCode());
}

TEST_F(HostTest, ScripterCallsRoutinesAndKnowsItsDefaultScript)
{
    // The source has declarations and no main block; CallRoutine is used without a call to
    // Execute.
    scripter->SourceCode()->SetText("function Add(a, b: Integer): Integer; begin Result := a + b; end;\n"
                                    "procedure Twice(var x: Integer); begin x := x * 2; end;\n");
    QVariantList args{2, 3};
    EXPECT_EQ(scripter->CallRoutine("Add", args).toInt(), 5);
    QVariantList one{21};
    // The var parameter comes back through the caller's list, 21 becoming 42, so the list must be
    // a named variable.
    scripter->CallRoutine("Twice", one);
    EXPECT_EQ(one[0].toInt(), 42);
    scripter->RemoveDefaultScript();
    try {
        scripter->SourceCode();
        FAIL();
    } catch (const EScriptError& e) {
        EXPECT_EQ(e.Message(), "Default script is not available");
    }
    EXPECT_EQ(rtti::FindClass("TatPascalFormScripter"), TatPascalFormScripter::StaticClass());
    EXPECT_EQ(rtti::FindClass("TatScriptDebugger"), TatScriptDebugger::StaticClass());
    EXPECT_TRUE(TatPascalFormScripter::StaticClass()->FindProperty("SourceCode"));
}

TEST_F(HostTest, PausedScripterDoesNotRun)
{
    scripter->SetPaused(true);
    EXPECT_THROW(Run("begin WriteLn('x'); end."), EScriptError);
    scripter->SetPaused(false);
    Run("begin WriteLn('x'); end.");
    // A single line shows that the paused attempt printed nothing before it failed.
    EXPECT_EQ(out, "x\n");
}

TEST_F(HostTest, AccentedTextCrossesBothWaysAndCharactersTheCodePageLacksBecomeQuestionMarks)
{
    label->caption = QStringLiteral("Pão de Açúcar – €5");  // the dash and the euro are in the code page
    button->caption = QStringLiteral("Łódź 😀");          // these letters are not
    Run("uses TestLib;\n"
        "var nome, sobrenome: string;\n"
        "begin\n"
        "  Label1.Caption := Copy(Label1.Caption, 1, 3) + ' ' + IntToStr(Length(Label1.Caption));\n"
        "  Button1.Caption := Button1.Caption + '|';\n"
        "  SplitName('José Conceição', nome, sobrenome);\n"
        "  Label1.Caption := Label1.Caption + ' ' + sobrenome + ' ' + IntToStr(Length(nome));\n"
        "end.");
    // The script counts one position per character: the original caption has 18, accents, dash and
    // euro included, and José has 4. The right side is worked out before the caption is
    // overwritten.
    EXPECT_EQ(label->caption, QStringLiteral("Pão 18 Conceição 4"));
    // The ó is in the code page and survives. The emoji takes two QString units yet becomes a
    // single question mark.
    EXPECT_EQ(button->caption, QStringLiteral("?ód? ?|"));
    // A message raised by the script reaches the program as written.
    try {
        Run("begin\n  raise Exception.Create('Não há saldo');\nend.");
        FAIL();
    } catch (const EScriptError& e) {
        EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Não há saldo"))) << e.Message().toStdString();
    }
}
