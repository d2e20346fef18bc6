"""Runs each job through qv-host and through its peer in turn, checks that they agree, and prints Markdown tables."""

import argparse
import dataclasses
import http.server
import os
import random
import shlex
import statistics
import subprocess
import sys
import tempfile
import threading
import time

MIB = 1024 * 1024


@dataclasses.dataclass
class Job:
    """Commands run in the folder of the inputs. What they print lands in the files `ours` and `theirs`."""

    name: str
    command: str
    beside: str
    peer: str
    target: float
    check: str = "cmp ours theirs"
    memory_limit: float | None = None  # In MiB.


def host(*calculations):
    return shlex.join(["qv-host", *calculations])


def export(container):
    return f'$path = QV_ExportFieldContents ( {container} ; "result" )'


def timed_jobs(url):
    download = f'QV_HTTP_GET_File ( "{url}" ; "result" )'
    downloaded = "cmp result download && cmp theirs download"
    count = "print(open('large.txt', 'rb').read().lower().count(b'the'))"
    return [
        Job("QV_ValuesSort, 1 million values, by text", host('QV_ValuesSort ( QV_FileReadText ( "words.list" ) )'),
            "`sort`", "sort --parallel=1 words.txt", 1.0),
        Job("QV_ValuesSort, 1 million values, by number",
            host('QV_ValuesSort ( QV_FileReadText ( "numbers.list" ) ; True ; True )'),
            "`sort -n`", "sort --parallel=1 -n numbers.txt", 1.0),
        Job("QV_ValuesUnique, 1 million values", host('QV_ValuesUnique ( QV_FileReadText ( "words.list" ) )'),
            "`awk`", "awk '!s[$0]++' words.txt", 0.5),
        Job("QV_RegularExpression, replace all in 32 MiB",
            host('QV_RegularExpression ( QV_FileReadText ( "prose.txt" ) ; "([a-z]+)-([0-9]+)" ; "g" ; "$2:$1" )'),
            "`sed -E`", r"sed -E 's/([a-z]+)-([0-9]+)/\2:\1/g' prose.txt", 1.0),
        Job("QV_FilePatternCount, 128 MiB", host('QV_FilePatternCount ( "large.txt" ; "THE" )'),
            "Python", shlex.join([sys.executable, "-c", count]), 1.0),
        Job("QV_FileReadText, last 10 lines of 1 GiB", host('QV_FileReadText ( "huge.txt" ; 0 ; 10 ; Char ( 10 ) )'),
            "the same of 1 MiB", host('QV_FileReadText ( "small.txt" ; 0 ; 10 ; Char ( 10 ) )'), 1.2,
            "cmp ours theirs && tail huge.txt | cmp ours", memory_limit=64),
        Job("QV_Gzip, 32 MiB of text", host(export('QV_Gzip ( QV_FileImport ( "prose.txt" ) )')),
            "`gzip -9`", "gzip -9 < prose.txt", 1.1,
            "gzip -d < result | cmp prose.txt && gzip -d < theirs | cmp prose.txt", memory_limit=4 * 32),
        Job("QV_Zip, 32 MiB of text", host('QV_Zip ( "prose.txt" ; "result" )'),
            "`zip -9`", "zip -9 -q - prose.txt", 1.1,
            "unzip -p result prose.txt | cmp prose.txt && unzip -p theirs | cmp prose.txt"),
        Job("QV_XSLTApply, 20 MiB", host('QV_XSLTApply ( "orders.xml" ; QV_FileReadText ( "orders.xsl" ) ; "result" )'),
            "`xsltproc`", "xsltproc orders.xsl orders.xml", 1.1, "cmp result theirs"),
        Job("QV_JPEGRecompress, 24 megapixels", host(export('QV_JPEGRecompress ( QV_FileImport ( "photo.jpg" ) ; 60 )')),
            "`djpeg`, `cjpeg`", "djpeg photo.jpg > pixels && cjpeg -quality 60 -dct fast pixels", 1.1,
            "djpeg result > pixels && djpeg theirs | cmp pixels"),
        Job("QV_HTTP_GET_File, 256 MiB on loopback", host(download),
            "`curl --trace-ascii`", f"curl --silent --trace-ascii trace {url}", 0.6, downloaded),
        Job("QV_HTTP_GET_File, the same without a trace", host('QV_CurlSetOption ( "CURLOPT_VERBOSE" ; 0 )', download),
            "`curl`", f"curl --silent {url}", 1.2, downloaded, memory_limit=64),
        Job("QV_PDFPageCount, 3,000 pages encrypted with AES-256", host('QV_PDFPageCount ( "pages-aes.pdf" )'),
            "the same unencrypted", host('QV_PDFPageCount ( "pages.pdf" )'), 1.3,
            "cmp ours theirs && qpdf --show-npages pages-aes.pdf | cmp - ours"),
        Job("A small call without its optional parameters", "qv-host < absent.calls",
            "the same with them", "qv-host < given.calls", 1.0),
    ]


def container_jobs(url):
    """Jobs on 256 MiB that does not compress: a name, a calculation and a check."""
    payload = 'QV_FileImport ( "download" )'
    key = f'"{"00" * 32}" ; "{"00" * 16}"'
    return [
        ("QV_FileImport, QV_ExportFieldContents", payload, "cmp result download"),
        ("QV_Gzip", f"QV_Gzip ( {payload} )", "gzip -d < result | cmp download"),
        ("QV_ContainerCompress", f"QV_ContainerCompress ( {payload} )", "cmp result download"),
        ("QV_CipherEncrypt", f'QV_CipherEncrypt ( "aes-256-ctr" ; {payload} ; {key} ; True ; "sealed" )',
         f"openssl enc -d -aes-256-ctr -K {'00' * 32} -iv {'00' * 16} < result | cmp download"),
        ("QV_HTTP_GET, without a trace",
         f'QV_HTTP_GET ( QV_CurlSetOption ( "CURLOPT_VERBOSE" ; 0 ) & "{url}" ; "name" )', "cmp result download"),
    ]


def write(name, content, times=1):
    with open(name, "wb") as file:
        for _ in range(times):
            file.write(content.encode() if isinstance(content, str) else content)


def write_pages(chance, words, pages=3000):
    """A document of pages of text with a font that they share, as qpdf writes it, and the same encrypted."""
    objects = ["<</Type/Catalog/Pages 2 0 R>>",
               f"<</Type/Pages/Count {pages}/Kids[{' '.join(f'{4 + 2 * page} 0 R' for page in range(pages))}]"
               "/MediaBox[0 0 612 792]>>",
               "<</Type/Font/Subtype/Type1/BaseFont/Helvetica>>"]
    for page in range(pages):
        text = "".join(f"1 0 0 1 72 {720 - 14 * line} Tm ({' '.join(chance.choices(words, k=12))}) Tj\n"
                       for line in range(40))
        content = f"BT /F 11 Tf\n{text}ET"
        objects += [f"<</Type/Page/Parent 2 0 R/Resources<</Font<</F 3 0 R>>>>/Contents {5 + 2 * page} 0 R>>",
                    f"<</Length {len(content)}>>\nstream\n{content}\nendstream"]
    document, offsets = "%PDF-1.4\n", []
    for number, body in enumerate(objects, 1):
        offsets.append(len(document))
        document += f"{number} 0 obj\n{body}\nendobj\n"
    table, rows = len(document), "".join(f"{offset:010} 00000 n \n" for offset in offsets)
    document += (f"xref\n0 {len(objects) + 1}\n0000000000 65535 f \n{rows}"
                 f"trailer\n<</Size {len(objects) + 1}/Root 1 0 R>>\nstartxref\n{table}\n%%EOF\n")
    write("source.pdf", document)
    shell("qpdf source.pdf pages.pdf && qpdf --encrypt '' owner 256 -- source.pdf pages-aes.pdf")


def make_inputs():
    chance = random.Random(1)
    words = ["".join(chance.choices("etaoinshrdlucmfwyp", k=chance.randint(2, 9))) for _ in range(5000)]
    weights = [1 / rank for rank in range(1, len(words) + 1)]

    lists = {
        "words": [f"{chance.choice(words)} {chance.choice(words[:200])}" for _ in range(1_000_000)],
        "numbers": [str(chance.randint(-10**9, 10**9) / 100) for _ in range(1_000_000)],
    }
    for name, values in lists.items():
        write(f"{name}.txt", "\n".join(values) + "\n")
        write(f"{name}.list", "\r".join(values))

    stream = iter(chance.choices(words, weights, k=7_000_000))
    lines = (" ".join(line).capitalize() + f" ref-{chance.randrange(10**5)}.\n" for line in zip(*[stream] * 10))
    prose = "".join(lines)[:32 * MIB - 1] + "\n"
    assert len(prose) == 32 * MIB
    write("prose.txt", prose)
    write("large.txt", prose, 4)
    write("huge.txt", prose, 32)
    write("small.txt", prose[-MIB:])

    orders = (f'<order id="{number}"><name>{chance.choice(words)} {chance.choice(words)}</name>'
              f"<price>{chance.randrange(1000)}</price><note>{' '.join(chance.choices(words, k=5))}</note></order>\n"
              for number in range(180_000))
    write("orders.xml", "<orders>\n" + "".join(orders) + "</orders>\n")
    write("orders.xsl", """<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
        <xsl:template match="/"><report><xsl:apply-templates select="orders/order[price > 100]"/></report></xsl:template>
        <xsl:template match="order"><line total="{price * 2}"><xsl:value-of select="name"/></line></xsl:template>
        </xsl:stylesheet>""")

    # Noise, doubled in size twice, has about the detail of a photograph.
    write("pixels", b"P6 1500 1000 255\n" + chance.randbytes(1500 * 1000 * 3))
    shell("cjpeg pixels | djpeg -scale 2/1 | cjpeg | djpeg -scale 2/1 | cjpeg -quality 90 > photo.jpg")

    write_pages(chance, words)

    write("download", chance.randbytes(MIB), 256)
    write("absent.calls", '$sorted = QV_ValuesSort ( "b¶a" )\n' * 200_000 + "$sorted\n")
    write("given.calls", '$sorted = QV_ValuesSort ( "b¶a" ; True ; False )\n' * 200_000 + "$sorted\n")


class Download(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        self.send_response(200)
        self.send_header("Content-Length", str(os.path.getsize("download")))
        self.end_headers()
        with open("download", "rb") as file:
            self.connection.sendfile(file)

    def log_message(self, *_):
        pass


def serve():
    server = http.server.HTTPServer(("127.0.0.1", 0), Download)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return f"http://127.0.0.1:{server.server_port}/"


def shell(command):
    subprocess.run(command, shell=True, check=True)


def measure(command, output):
    """The seconds that the command took and its peak memory in MiB."""
    with open(output, "wb") as printed:
        start = time.perf_counter()
        # A child of this process would count our memory as its own, so a small program in between does the counting.
        subprocess.run(["time", "--format=%M", "--output=peak", "sh", "-c", command], stdout=printed, check=True)
        seconds = time.perf_counter() - start
    with open("peak") as peak:
        return seconds, int(peak.read()) / 1024


def against(figure, limit, unit):
    return f"{limit:g}{unit}" + ("" if figure <= limit else ", **missed**")


def report_times(jobs, runs):
    print("| job | beside | ours | theirs | ratio | target | peak memory |\n|---|---|---|---|---|---|---|")
    for job in jobs:
        ours, theirs = [], []
        while len(ours) < runs or sum(seconds for seconds, _ in ours + theirs) < 3:
            shell("rm -f result ours theirs trace")  # Neither side is to pay for removing the last run's output.
            ours.append(measure(job.command, "ours"))
            theirs.append(measure(job.peer, "theirs"))
        shell(job.check)
        our_time, their_time = (statistics.median(seconds for seconds, _ in side) for side in (ours, theirs))
        ratio = our_time / their_time
        peak = max(memory for _, memory in ours)
        limit = f" of {against(peak, job.memory_limit, '')}" if job.memory_limit else ""
        print(f"| {job.name} | {job.beside} | {our_time:.3f} s | {their_time:.3f} s | {ratio:.2f}× "
              f"| {against(ratio, job.target, '×')} | {peak:.0f} MiB{limit} |", flush=True)


def report_memory(jobs):
    print("| container job, 256 MiB | peak memory, against the payload | target |\n|---|---|---|")
    for name, calculation, check in jobs:
        _, peak = measure(host(export(calculation)), "ours")
        shell(check)
        ratio = peak * MIB / os.path.getsize("download")
        print(f"| {name} | {ratio:.2f}× | {against(ratio, 4, '×')} |", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("build", help="the folder that holds qv-host")
    parser.add_argument("--runs", type=int, default=5, help="at least this many of each job")
    parser.add_argument("words", nargs="*", help="only the jobs whose names hold one of these")
    options = parser.parse_intermixed_args()

    def wanted(name):
        return not options.words or any(word in name for word in options.words)

    os.environ.update(LC_ALL="C", no_proxy="*", PATH=os.path.abspath(options.build) + ":" + os.environ["PATH"])
    with tempfile.TemporaryDirectory(prefix="quilvane-bench-") as folder:
        os.chdir(folder)
        make_inputs()
        os.sync()
        url = serve()
        report_times([job for job in timed_jobs(url) if wanted(job.name)], options.runs)
        print()
        report_memory([job for job in container_jobs(url) if wanted(job[0])])
        if wanted("threads"):
            print(flush=True)
            shell("qv-scaling")


if __name__ == "__main__":
    main()
