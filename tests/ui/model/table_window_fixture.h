#pragma once
// A window model whose table commands work in the test's folder: the tables, the failure files,
// and the settings the generation and the check ask about first switched off (their questions
// have a test of their own).
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "model_fixture.h"

namespace tarnwick::ui::test {

class TTableWindowTest : public TModelTest {
protected:
    void SetUp() override {
        TModelTest::SetUp();
        m_saved = Options();
        Options().m_nUseDataPackedForRandomAccess = 0;
        Options().m_bGlobalRegisterForceDiskAccess = false;
        m_pModel->SetTableFolders(tables::TTableFolders{m_dir, {}});
        m_pModel->SetFailureFolder(m_dir);
    }
    void TearDown() override {
        TModelTest::TearDown();
        Options() = m_saved;
    }
    static std::vector<std::uint8_t> Bytes(const std::filesystem::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // A mate the table file stores (the first one past index 0) made a stored no mate, as a
    // fault the check can repair; its index, 0 when the file holds no such mate.
    static std::size_t PlantNoMate(const std::filesystem::path& data) {
        std::vector<std::uint8_t> a = Bytes(data);
        std::size_t nAt = 0;
        for (std::size_t i = 1; i < a.size() && !nAt; ++i)
            if (a[i] >= 3 && a[i] < 200) nAt = i;
        if (nAt == 0) return 0;
        a[nAt] = 0;
        std::ofstream(data, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(a.data()), std::streamsize(a.size()));
        return nAt;
    }

    TOptions m_saved;
};

}  // namespace tarnwick::ui::test
