// The shape of the damaged-image corpus tests: every image of a folder
// summarised, and each summary compared with its row of the folder's
// expected.tsv ("name<TAB>summary"; lines starting with # are comments).
#pragma once
#include <gtest/gtest.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "tests/support/test_env.h"

// summarize is given each image's path as the program under test opens it,
// once for each variant; the row of an image in a variant is named by the
// image's name followed by the variant.
inline void expect_corpus_outcomes(
    const std::string& dir, std::size_t least_rows, const std::vector<std::string>& variants,
    const std::function<std::string(const std::string& path, const std::string& variant)>& summarize) {
    std::map<std::string, std::string> expected;
    std::ifstream in(dir + "expected.tsv", std::ios::binary);
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#') continue;
        const auto tab = line.find('\t');
        if (tab != std::string::npos) expected[line.substr(0, tab)] = line.substr(tab + 1);
    }
    ASSERT_GE(expected.size(), least_rows) << "expected.tsv in " << dir;

    std::size_t rows = 0;
    for (const auto& file : std::filesystem::directory_iterator(std::filesystem::path(dir))) {
        if (file.path().extension() != ".img") continue;
        for (const std::string& variant : variants) {
            ++rows;
            const std::string name = file.path().stem().string() + variant;
            SCOPED_TRACE(name);
            const std::string summary = summarize(test_env::native_path(file.path().string()), variant);
            const auto row = expected.find(name);
            if (row == expected.end()) {
                ADD_FAILURE() << "no row in expected.tsv; got:\n" << name << "\t" << summary;
                continue;
            }
            EXPECT_EQ(summary, row->second);
        }
    }
    EXPECT_EQ(rows, expected.size()) << "rows without an image";
}

inline void expect_corpus_outcomes(const std::string& dir, std::size_t least_rows,
                                   const std::function<std::string(const std::string& path)>& summarize) {
    expect_corpus_outcomes(dir, least_rows, {""},
                           [&](const std::string& path, const std::string&) { return summarize(path); });
}
