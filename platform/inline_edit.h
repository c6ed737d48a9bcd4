#pragma once
// The small child controls that the main window lays over its own painting: single-line edit
// boxes (description, move comment), drop-down boxes with an edit field (tags, variant names,
// problems) and the check box of the move list. The logic drives them through this interface;
// the window provides the real controls, the headless provider keeps their state in memory so that
// tests can read and type into them.
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tarnwick::platform {

struct TRect {
    int m_nLeft = 0;
    int m_nTop = 0;
    int m_nRight = 0;
    int m_nBottom = 0;
    friend bool operator==(const TRect&, const TRect&) = default;
};

enum class TInlineControlKind {
    Edit,      // single line, border, horizontal auto-scroll
    ComboBox,  // drop-down list with an edit field, vertical scroll, default GUI font
    CheckBox,  // automatic check box without text
};

class IInlineControl {
public:
    virtual ~IInlineControl() = default;  // destroying the object destroys the control

    [[nodiscard]] virtual int Id() const = 0;
    [[nodiscard]] virtual TRect Rect() const = 0;

    // Edit field (edit box, combo box).
    virtual void SetText(std::wstring_view sText) = 0;
    // At most nMaxChars characters of the edit field.
    [[nodiscard]] virtual std::wstring GetText(std::size_t nMaxChars) const = 0;
    virtual void SelectAllText() = 0;

    // List of a combo box.
    virtual void AddItem(std::wstring_view sItem) = 0;
    [[nodiscard]] virtual std::size_t ItemCount() const = 0;
    virtual void SelectItem(std::size_t nIndex) = 0;

    // Check box.
    virtual void SetChecked(bool bChecked) = 0;
    [[nodiscard]] virtual bool IsChecked() const = 0;

    virtual void Show() = 0;
    virtual void SetFocus() = 0;
};

class IInlineControlFactory {
public:
    virtual ~IInlineControlFactory() = default;
    // A new child control of the main window; null when it cannot be created.
    virtual std::unique_ptr<IInlineControl> Create(int nId, TInlineControlKind eKind,
                                                   const TRect& rect) = 0;
};

// In-memory controls. The factory keeps a view of every live control by identifier.
class THeadlessInlineControl;

class THeadlessInlineControlFactory final : public IInlineControlFactory {
public:
    std::unique_ptr<IInlineControl> Create(int nId, TInlineControlKind eKind,
                                           const TRect& rect) override;
    // The live control with this identifier, or null.
    [[nodiscard]] THeadlessInlineControl* Find(int nId) const;

private:
    friend class THeadlessInlineControl;
    void Forget(const THeadlessInlineControl* pControl);

    mutable std::mutex m_mutex;
    std::map<int, THeadlessInlineControl*> m_mapLive;
};

class THeadlessInlineControl final : public IInlineControl {
public:
    THeadlessInlineControl(THeadlessInlineControlFactory& owner, int nId,
                           TInlineControlKind eKind, const TRect& rect);
    ~THeadlessInlineControl() override;

    [[nodiscard]] int Id() const override { return m_nId; }
    [[nodiscard]] TRect Rect() const override { return m_rect; }
    void SetText(std::wstring_view sText) override { m_sText = sText; }
    [[nodiscard]] std::wstring GetText(std::size_t nMaxChars) const override {
        return m_sText.substr(0, nMaxChars);
    }
    void SelectAllText() override { m_bAllSelected = true; }
    void AddItem(std::wstring_view sItem) override { m_vItems.emplace_back(sItem); }
    [[nodiscard]] std::size_t ItemCount() const override { return m_vItems.size(); }
    void SelectItem(std::size_t nIndex) override { m_nSelected = nIndex; }
    void SetChecked(bool bChecked) override { m_bChecked = bChecked; }
    [[nodiscard]] bool IsChecked() const override { return m_bChecked; }
    void Show() override { m_bVisible = true; }
    void SetFocus() override { m_bFocused = true; }

    // What a test reads.
    [[nodiscard]] TInlineControlKind Kind() const { return m_eKind; }
    [[nodiscard]] const std::vector<std::wstring>& Items() const { return m_vItems; }
    [[nodiscard]] std::size_t SelectedItem() const { return m_nSelected; }
    [[nodiscard]] bool IsVisible() const { return m_bVisible; }
    [[nodiscard]] bool HasFocus() const { return m_bFocused; }
    [[nodiscard]] bool IsAllTextSelected() const { return m_bAllSelected; }

private:
    THeadlessInlineControlFactory& m_owner;
    int m_nId;
    TInlineControlKind m_eKind;
    TRect m_rect;
    std::wstring m_sText;
    std::vector<std::wstring> m_vItems;
    std::size_t m_nSelected = static_cast<std::size_t>(-1);
    bool m_bChecked = false;
    bool m_bVisible = false;
    bool m_bFocused = false;
    bool m_bAllSelected = false;
};

// The process-wide factory: headless until the window installs its own (not owned; null restores
// the headless one).
IInlineControlFactory& GetInlineControlFactory();
void SetInlineControlFactory(IInlineControlFactory* pFactory);
THeadlessInlineControlFactory& HeadlessInlineControls();

}  // namespace tarnwick::platform
