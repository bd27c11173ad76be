// Our XML parser against tinyxml2 and pugixml on the same generated 5 MB
// document: 100k elements with attributes, text, CDATA sections and comments.
// Each iteration builds and destroys a whole document.
#include <benchmark/benchmark.h>

#include <pugixml.hpp>
#include <string>
#include <tinyxml2.h>

#include "foundation/XMLNode.h"

namespace {

const std::string& document() {
    static const std::string text = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<catalogue version=\"3\">\n";
        const int groups = 50000;  // two elements each
        for (int i = 0; i < groups; ++i) {
            std::string n = std::to_string(i);
            s += " <item id=\"" + n + "\" w=\"" + std::to_string(i % 97) + ".5\">Item " + n + " &amp; more</item>\n";
            if (i % 4 == 0) s += " <!-- c " + n + " -->\n";
            s += " <data k=\"r\"><![CDATA[<raw " + n + "/>&]]></data>\n";
        }
        s += "</catalogue>\n";
        return s;
    }();
    return text;
}

// Every benchmark parses once before it is timed, so that all three are
// measured with the process's memory already in use.
void BM_Ours(benchmark::State& state) {
    const String text(document().c_str());
    delete XMLNode::fromText(text, true, 0);
    for (auto _ : state) {
        XMLNode* doc = XMLNode::fromText(text, true, 0);
        benchmark::DoNotOptimize(doc->children.size());
        delete doc;
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)document().size());
    state.counters["document_bytes"] = (double)document().size();
}

void BM_Tinyxml2(benchmark::State& state) {
    const std::string& text = document();
    {
        tinyxml2::XMLDocument warm;
        warm.Parse(text.data(), text.size());
    }
    for (auto _ : state) {
        tinyxml2::XMLDocument doc;
        doc.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(doc.FirstChild());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

void BM_Pugixml(benchmark::State& state) {
    const std::string& text = document();
    {
        pugi::xml_document warm;
        warm.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments);
    }
    for (auto _ : state) {
        pugi::xml_document doc;
        doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_comments);
        benchmark::DoNotOptimize(doc.first_child());
    }
    state.SetBytesProcessed((int64_t)state.iterations() * (int64_t)text.size());
}

}  // namespace

BENCHMARK(BM_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tinyxml2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pugixml)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
