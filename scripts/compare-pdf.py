"""Makes PDF documents with real tools, runs the plug-in's PDF functions on each with two builds, and compares every
result with qpdf's view of the same operation; then does the same with the PDFs that Debian's documentation packages
ship, where what counts is that the two builds answer alike. See scripts/compare-pdf."""

import argparse
import collections
import concurrent.futures
import dataclasses
import glob
import gzip
import hashlib
import importlib.util
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import warnings

OWNER = "owner"  # Every encrypted document has this owner password and an empty user password, so it opens.
CALL_SECONDS = 60
CALL_MEMORY = 4 << 30  # Of address space: a release build, since a sanitizer's shadow memory needs far more.
# Every source has 4 pages; `other` is the plain second document of every append.
OPERATIONS = {
    "count": 'QV_PDFPageCount ( "{file}" )',
    "part": 'QV_PDFGetPages ( "{file}" ; "{out}" ; 2 ; 3 )',
    "whole": 'QV_PDFGetPages ( "{file}" ; "{out}" ; 1 )',
    "first": 'QV_PDFAppend ( "{file}" ; "{other}" ; "{out}" )',
    "second": 'QV_PDFAppend ( "{other}" ; "{file}" ; "{out}" )',
}
# qpdf's way to do the same, with F the file, O the other and E what qpdf makes. A new document has no properties,
# and an appended one keeps the first document's, as qpdf's primary input does.
QPDF_VIEWS = {
    "part": ["--empty", "--pages", "F", "2-3", "--", "E"],
    "whole": ["--empty", "--pages", "F", "1-z", "--", "E"],
    "first": ["--decrypt", "F", "--pages", "F", "O", "--", "E"],
    "second": ["O", "--pages", "O", "F", "--", "E"],
}
# The second source: documents that many writers made over three decades, which no tool here can make. These give
# about 770 PDFs in 270 MB of packages: pdfTeX, LuaTeX, XeTeX and dvipdfm of many ages, Ghostscript (GNU, AFPL, ESP,
# GPL), Distiller, Acrobat, iText, cairo, pyPdf, Quartz and Adobe's PDF library; PDF 1.2 to 2.0, some linearized, a
# few damaged, the largest 29 MB of 930 pages.
DOC_PACKAGES = ("texlive-latex-recommended-doc", "texlive-metapost-doc", "texlive-humanities-doc",
                "texlive-science-doc", "lilypond-doc-pdf", "r-doc-pdf", "debian-handbook")


def run(command, timeout=120):
    return subprocess.run(command, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)


def said(completed):
    lines = (completed.stderr + completed.stdout).decode(errors="replace").strip().splitlines()
    return lines[0] if lines else "nothing said"


class Refused(Exception):
    """A tool that did not make a document."""


# The sources.

def make_report(path):
    """Outlines two deep, notes, a link, a form of a text field and a check box, and properties beyond ASCII."""
    from reportlab.pdfgen import canvas

    c = canvas.Canvas(path)
    c.setTitle("Bericht über Straße – ΑΒΓ")
    c.setAuthor("Zoë Ærø")
    c.setSubject("Prüfung")
    c.setKeywords("eins, zwei")
    outline = {1: ("Chapter one", 0), 2: ("Section 1.1", 1), 3: ("Chapter two – Über", 0), 4: ("Appendix", 0)}
    for n in range(1, 5):
        c.bookmarkPage("p%d" % n)
        c.addOutlineEntry(outline[n][0], "p%d" % n, level=outline[n][1])
        c.drawString(72, 720, "Page %d of the report, with Grüße aus Köln" % n)
        if n == 1:
            c.acroForm.textfield(name="name", tooltip="Your name", x=72, y=600, width=200, height=20, value="Zoë")
        if n == 2:
            c.textAnnotation("A note on page two: für dich", Rect=(72, 500, 100, 530))
            c.linkURL("https://example.org/zwei", (72, 400, 200, 420))
            c.acroForm.checkbox(name="agree", x=72, y=300, checked=True)
        if n == 3:
            c.textAnnotation("The third page's note", Rect=(72, 500, 100, 530))
        c.showPage()
    c.showOutline()
    c.save()


def make_other(path):
    from reportlab.pdfgen import canvas

    c = canvas.Canvas(path, pagesize=(400, 500))
    c.setTitle("The other document")
    for n in range(1, 3):
        c.bookmarkPage("o%d" % n)
        c.addOutlineEntry("Other %d" % n, "o%d" % n)
        c.drawString(50, 400, "Other page %d" % n)
        if n == 2:
            c.textAnnotation("The other's note", Rect=(50, 300, 80, 330))
        c.showPage()
    c.save()


def make_tree(path):
    """A page tree of two levels whose nodes give the pages their box, rotation and resources, with the catalog and
    the tree in an object stream, properties in UTF-16 and a note beyond ASCII."""
    import pikepdf
    from pikepdf import Array, Dictionary, Name

    pdf = pikepdf.new()
    font = pdf.make_indirect(Dictionary(Type=Name.Font, Subtype=Name.Type1, BaseFont=Name.Helvetica))
    root = pdf.make_indirect(Dictionary(Type=Name.Pages, Count=4, Kids=Array(), MediaBox=Array([0, 0, 300, 400]),
                                        Rotate=90, Resources=Dictionary(Font=Dictionary(F1=font))))
    number = 0
    for box in (None, [0, 0, 500, 300]):
        node = pdf.make_indirect(Dictionary(Type=Name.Pages, Parent=root, Count=2, Kids=Array()))
        if box:
            node.MediaBox, node.Rotate = Array(box), 0
        root.Kids.append(node)
        for _ in range(2):
            number += 1
            text = b"BT /F1 12 Tf 20 20 Td (Tree page %d) Tj ET" % number
            page = pdf.make_indirect(Dictionary(Type=Name.Page, Parent=node, Contents=pdf.make_stream(text)))
            if number == 2:
                page.CropBox = Array([10, 10, 290, 390])
            if number == 3:
                page.Annots = Array([pdf.make_indirect(Dictionary(
                    Type=Name.Annot, Subtype=Name.Text, Rect=Array([20, 50, 40, 70]), Contents="Notiz – 注記"))])
            node.Kids.append(page)
    pdf.Root.Pages = root
    pdf.trailer.Info = pdf.make_indirect(Dictionary(Title="Baum – 木", Author="Ünal Öztürk"))
    pdf.save(path, object_stream_mode=pikepdf.ObjectStreamMode.generate)


def holds_string(value, top=True):
    """Whether an object, or a direct one inside it, is a string."""
    import pikepdf

    if isinstance(value, pikepdf.String):
        return True
    if not isinstance(value, (pikepdf.Dictionary, pikepdf.Array)) or (value.is_indirect and not top):
        return False
    inside = [value[k] for k in value.keys()] if isinstance(value, pikepdf.Dictionary) else list(value)
    return any(holds_string(v, False) for v in inside)


def add_update(source, path):
    """Writes the source with an incremental update that takes the first note off page 2 and frees its object, and,
    when the document is not encrypted, gives it a new title. Makes nothing where the last cross-reference section
    is no table, or where the page holds a string, which would need encrypting."""
    import pikepdf

    data = open(source, "rb").read()
    previous = int(re.findall(rb"startxref\s+(\d+)", data)[-1])
    if not data[previous:].startswith(b"xref"):
        return False
    with pikepdf.open(source) as pdf:
        page = pdf.pages[1].obj
        notes = [a for a in page.get("/Annots", []) if a.is_indirect and a.get("/Subtype") == "/Text"]
        if not notes or holds_string(page):
            return False
        freed = notes[0].objgen
        page.Annots = pikepdf.Array([a for a in page.Annots if a.objgen != freed])
        size = int(pdf.trailer.Size)
        bodies = {page.objgen: page.unparse(resolved=True)}
        trailer = {k: (b"%d %d R" % v.objgen if v.is_indirect else v.unparse())
                   for k, v in pdf.trailer.items() if k in ("/Root", "/Info", "/Encrypt", "/ID")}
        if "/Encrypt" not in trailer:
            info = pikepdf.Dictionary(pdf.docinfo)
            info.Title = "Bericht, zweite Fassung"
            bodies[(size, 0)] = info.unparse()
            trailer["/Info"] = b"%d 0 R" % size
            size += 1
    out = bytearray(data if data.endswith(b"\n") else data + b"\n")
    entries = {0: b"%010d 65535 f \n" % freed[0], freed[0]: b"0000000000 %05d f \n" % (freed[1] + 1)}
    for (number, generation), body in bodies.items():
        entries[number] = b"%010d %05d n \n" % (len(out), generation)
        out += b"%d %d obj\n%s\nendobj\n" % (number, generation, body)
    table = len(out)
    out += b"xref\n" + b"".join(b"%d 1\n%s" % (n, entries[n]) for n in sorted(entries))
    keys = b"".join(b"%s %s " % (k.encode(), v) for k, v in trailer.items())
    out += b"trailer\n<< %s/Size %d /Prev %d >>\nstartxref\n%d\n%%%%EOF\n" % (keys, size, previous, table)
    with open(path, "wb") as file:
        file.write(out)
    return True


# The variants: each tool's rewrite without encryption and with each kind of encryption that it offers. A variant's
# make(source, path, linearized) writes the document or raises Refused; only the variants that can linearize are made
# of the linearized source.

@dataclasses.dataclass
class Variant:
    tool: str
    name: str
    make: object
    linearizes: bool = False


def command(*words):
    """A command in which IN and OUT stand for the paths, and a word that begins with LINEAR= is left out unless the
    result is to be linearized."""
    def make(source, path, linearized):
        completed = run([{"IN": source, "OUT": path}.get(w, w.removeprefix("LINEAR=")) for w in words
                         if linearized or not w.startswith("LINEAR=")])
        if completed.returncode not in (0, 3):  # qpdf's 3 is a warning; the document is made.
            raise Refused(said(completed))
    return make


warnings.filterwarnings("ignore", "Encryption R=5 is deprecated")  # pikepdf's; the kind is still made and read.


def pikepdf_save(revision=None, aes=False):
    def make(source, path, linearized):
        import pikepdf
        try:
            with pikepdf.open(source) as pdf:
                encryption = revision and pikepdf.Encryption(owner=OWNER, user="", R=revision, aes=aes, metadata=aes)
                pdf.save(path, linearize=linearized, encryption=encryption)
        except Exception as error:  # Whatever pikepdf refuses is reported.
            raise Refused(str(error))
    return make


def pypdf_save(bits=None):
    def make(source, path, linearized):
        import pypdf
        try:
            writer = pypdf.PdfWriter()
            writer.clone_document_from_reader(pypdf.PdfReader(source))
            if bits:
                writer.encrypt(user_password="", owner_password=OWNER, use_128bit=bits == 128)
            with open(path, "wb") as file:
                writer.write(file)
        except Exception as error:  # Whatever pypdf refuses is reported.
            raise Refused(str(error))
    return make


def qpdf(streams, *encryption):
    return command("qpdf", "--allow-weak-crypto", "--object-streams=" + streams, "LINEAR=--linearize", "--encrypt",
                   "", OWNER, *encryption, "--", "IN", "OUT")


GS = ("gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite", "-sOwnerPassword=" + OWNER)
QPDF_ENCRYPTIONS = {"rc4-40": ["40"], "rc4-128": ["128", "--use-aes=n"], "rc4-128-v4": ["128", "--force-V4"],
                    "aes-128": ["128", "--use-aes=y"], "aes-256": ["256"], "aes-256-r5": ["256", "--force-R5"]}
VARIANTS = [
    *[Variant("qpdf", "%s-%s" % (name, streams), qpdf(streams, *encryption), True)
      for name, encryption in QPDF_ENCRYPTIONS.items() for streams in ("generate", "disable")],
    Variant("pikepdf", "plain", pikepdf_save(), True),
    Variant("pikepdf", "rc4-40", pikepdf_save(2), True),
    Variant("pikepdf", "rc4-128", pikepdf_save(3), True),
    Variant("pikepdf", "rc4-128-v4", pikepdf_save(4), True),
    Variant("pikepdf", "aes-128", pikepdf_save(4, aes=True), True),
    Variant("pikepdf", "aes-256-r5", pikepdf_save(5, aes=True), True),
    Variant("pikepdf", "aes-256", pikepdf_save(6, aes=True), True),
    # Debian 12's pypdf encrypts with RC4 alone.
    Variant("pypdf", "plain", pypdf_save()),
    Variant("pypdf", "rc4-40", pypdf_save(40)),
    Variant("pypdf", "rc4-128", pypdf_save(128)),
    Variant("ghostscript", "plain", command(*GS[:-1], "-o", "OUT", "IN")),
    Variant("ghostscript", "rc4-40", command(*GS, "-dEncryptionR=2", "-dKeyLength=40", "-o", "OUT", "IN")),
    Variant("ghostscript", "rc4-128", command(*GS, "-dEncryptionR=3", "-dKeyLength=128", "-o", "OUT", "IN")),
    Variant("mupdf-tools", "plain", command("mutool", "clean", "LINEAR=-l", "IN", "OUT"), True),
    *[Variant("mupdf-tools", name, command("mutool", "clean", "LINEAR=-l", "-E", name, "-O", OWNER, "IN", "OUT"), True)
      for name in ("rc4-40", "rc4-128", "aes-128", "aes-256")],
    Variant("pdftk-java", "plain", command("pdftk", "IN", "output", "OUT")),
    Variant("pdftk-java", "rc4-40", command("pdftk", "IN", "output", "OUT", "encrypt_40bit", "owner_pw", OWNER)),
    Variant("pdftk-java", "rc4-128", command("pdftk", "IN", "output", "OUT", "encrypt_128bit", "owner_pw", OWNER)),
    Variant("pdftk-java", "aes-128", command("pdftk", "IN", "output", "OUT", "encrypt_aes128", "owner_pw", OWNER)),
]
# What each tool needs: a program on the path, or else a Python module.
NEEDS = {"qpdf": "qpdf", "poppler-utils": "pdftotext", "reportlab": "reportlab", "pikepdf": "pikepdf",
         "pypdf": "pypdf", "ghostscript": "gs", "mupdf-tools": "mutool", "pdftk-java": "pdftk"}
PROGRAMS = ("qpdf", "pdftotext", "gs", "mutool", "pdftk")


def present(tool):
    need = NEEDS[tool]
    return bool(shutil.which(need) if need in PROGRAMS else importlib.util.find_spec(need))


def make_files(scratch, missing, pool):
    """The sources, the variants that each tool makes of them, and the report's with an incremental update where one
    can be added. Returns the second document of the appends, the documents by name, and what was not made."""
    folder = os.path.join(scratch, "sources")
    os.makedirs(folder, exist_ok=True)
    os.makedirs(os.path.join(scratch, "files"), exist_ok=True)
    source = {n: os.path.join(folder, n + ".pdf") for n in ("other", "report", "streams", "linear", "tree")}
    make_other(source["other"])
    make_report(source["report"])
    run(["qpdf", "--object-streams=generate", source["report"], source["streams"]])
    run(["qpdf", "--linearize", source["report"], source["linear"]])
    if "pikepdf" in missing:
        del source["tree"]
    else:
        make_tree(source["tree"])
    other = source.pop("other")
    files = {n + ".source": p for n, p in source.items()}
    unmade = []

    def make(job):
        name, variant = job
        path = os.path.join(scratch, "files", "%s.%s-%s.pdf" % (name, variant.tool, variant.name))
        try:
            variant.make(source[name], path, name == "linear")
            return path
        except Refused as refusal:
            if os.path.exists(path):
                os.remove(path)
            unmade.append("refused: %s %s of %s: %s" % (variant.tool, variant.name, name, refusal))

    jobs = [(n, v) for n in source for v in VARIANTS if v.tool not in missing and (n != "linear" or v.linearizes)]
    files.update((os.path.basename(p)[:-4], p) for p in pool.map(make, jobs) if p)
    if "pikepdf" not in missing:
        reports = {n + ".update": p for n, p in files.items() if n.startswith("report.")}
        made = list(pool.map(lambda p: add_update(p, p[:-4] + ".update.pdf"), reports.values()))
        files.update((n, p[:-4] + ".update.pdf") for (n, p), done in zip(reports.items(), made) if done)
    # A document that a tool writes damaged is reported and left out.
    checks = list(pool.map(lambda p: run(["qpdf", "--check", p]), files.values()))
    for name, check in list(zip(files, checks)):
        if check.returncode != 0:
            unmade.append("damaged as made, by qpdf --check: %s: %s" % (name, said(check)))
            del files[name]
    return other, files, unmade


def fetch_documents(scratch, packages):
    """The PDFs of Debian's documentation packages, fetched with apt-get download and unpacked, not installed, so that
    nothing on the machine changes. The packages and what they unpack to stay in the scratch folder, and a second run
    with it fetches and unpacks nothing. Debian compresses some documents (.pdf.gz); they are read decompressed. A
    document that ships twice, byte for byte, is compared once. Returns the documents by name, the count of each
    package's, and what could not be had."""
    folder = os.path.join(scratch, "packages")
    os.makedirs(folder, exist_ok=True)
    files, counts, unfetched, seen = {}, {}, [], set()
    for package in packages:
        debs = sorted(glob.glob(os.path.join(folder, glob.escape(package) + "_*.deb")))
        if not debs:
            # apt-get fetches into the folder it runs in; it may warn that it does so unsandboxed, and go on.
            fetched = subprocess.run(["apt-get", "download", package], cwd=folder, capture_output=True,
                                     stdin=subprocess.DEVNULL, timeout=1800)
            debs = sorted(glob.glob(os.path.join(folder, glob.escape(package) + "_*.deb")))
            if fetched.returncode != 0 or not debs:
                unfetched.append("not fetched: %s: %s" % (package, said(fetched)))
                continue
        unpacked = os.path.join(folder, package)
        done = os.path.join(unpacked, ".unpacked")
        if not os.path.exists(done):
            shutil.rmtree(unpacked, ignore_errors=True)
            extracted = run(["dpkg-deb", "-x", debs[-1], unpacked], timeout=1800)
            if extracted.returncode != 0:
                unfetched.append("not unpacked: %s: %s" % (package, said(extracted)))
                continue
            for packed in glob.glob(os.path.join(glob.escape(unpacked), "**", "*.pdf.gz"), recursive=True):
                with gzip.open(packed) as source, open(packed[:-3], "wb") as target:
                    shutil.copyfileobj(source, target)
            open(done, "w").close()
        counts[package] = 0
        for path in sorted(glob.glob(os.path.join(glob.escape(unpacked), "**", "*.pdf"), recursive=True)):
            if os.path.islink(path) or not os.path.isfile(path):
                continue  # A link leads to a document that is counted where it lies, or to none.
            with open(path, "rb") as document:
                digest = hashlib.file_digest(document, "sha256").hexdigest()
            if digest in seen:
                continue
            seen.add(digest)
            counts[package] += 1
            files[package + "/" + os.path.relpath(path, unpacked).removeprefix("usr/share/doc/")] = path
    return files, counts, unfetched


# What a document holds, as qpdf and pdftotext see it.

ASPECTS = {"outcome": "the answer", "unreadable": "qpdf cannot read it", "check": "qpdf --check",
           "pages": "the page count", "text": "pdftotext", "properties": "the properties", "outlines": "outline titles",
           "annotations": "annotation strings", "parent": "pages that /Parent does not lead up to the tree",
           "boxes": "the inherited /MediaBox and /Rotate", "walk": "qpdf's JSON, which the comparison cannot walk"}
SHOWN_STRINGS = ("/Contents", "/T", "/TU", "/V", "/URI")  # Of an annotation or its action: what a reader sees.


def text_of(value):
    """A string of qpdf's JSON as text: u: is text, b: bytes in UTF-16 or PDFDocEncoding (close enough to Latin-1)."""
    if not isinstance(value, str) or value[:2] not in ("u:", "b:"):
        return value
    if value[:2] == "u:":
        return value[2:]
    data = bytes.fromhex(value[2:])
    return data[2:].decode("utf-16-be", "replace") if data[:2] == b"\xfe\xff" else data.decode("latin-1")


def numbers(value):
    """A number, or an array of them, as one text whichever way it is written: 0 and 0.0 are the same."""
    if isinstance(value, list):
        return "[%s]" % ", ".join(numbers(v) for v in value)
    return "%g" % value if isinstance(value, (int, float)) and not isinstance(value, bool) else str(value)


def outline_titles(items, pages=None):
    """The titles in reading order; with a range, only those that lead into it."""
    titles = []
    for item in items:
        if pages is None or item.get("destpageposfrom1") in pages:
            titles.append(item["title"])
        titles += outline_titles(item["kids"], pages)
    return titles


def facts(path):
    """What qpdf and pdftotext see in a document; of a damaged one that qpdf reads in part, what could not be walked."""
    try:
        return read_facts(path)
    except (AttributeError, TypeError, KeyError, IndexError, ValueError) as error:
        return {"walk": "%s: %s" % (type(error).__name__, error)}


def read_facts(path):
    check = run(["qpdf", "--check", path])
    # A writer may number the objects otherwise and still make the same document, so qpdf's words about an object
    # leave out its number.
    found = {"check": "passes" if check.returncode == 0 else "fails: " + re.sub(
        r"\b(object|stream) \d+ \d+\b", r"\1 n g", said(check))}
    shown = run(["qpdf", "--json=2", "--json-key=qpdf", "--json-key=pages", "--json-key=outlines", path])
    if shown.returncode not in (0, 3):
        return {**found, "unreadable": said(shown)}
    document = json.loads(shown.stdout)
    objects = document["qpdf"][1]

    def get(value):
        if isinstance(value, str) and re.fullmatch(r"\d+ \d+ R", value):
            value = objects.get("obj:" + value, {}).get("value")
        return {} if value is None else value

    trailer = objects["trailer"]["value"]
    tree = get(trailer.get("/Root")).get("/Pages")

    def chain_broken(reference):
        """Whether a page fails to lead up to the catalog's page tree, each node through a /Parent that has it among
        its /Kids."""
        for _ in range(64):  # No tool makes a tree that deep.
            if reference == tree:
                return False
            parent = get(reference).get("/Parent")
            if reference not in get(parent).get("/Kids", []):
                return True
            reference = parent
        return True

    def inherited(page, key, default):
        for _ in range(64):
            if key in page:
                return get(page[key])
            page = get(page.get("/Parent"))
        return default

    def strings(dictionary):
        return ["%s=%s" % (k, text_of(dictionary[k])) for k in SHOWN_STRINGS if k in dictionary]

    pages = [p["object"] for p in document["pages"]]
    found["pages"] = len(pages)
    found["properties"] = {k: text_of(get(v)) for k, v in get(trailer.get("/Info")).items()}
    found["outlines"] = outline_titles(document["outlines"])
    found["annotations"] = [sorted(" ".join(strings(a) + strings(get(a.get("/A", {}))))
                                   for a in map(get, get(get(p).get("/Annots", [])))) for p in pages]
    found["parent"] = [n for n, p in enumerate(pages, 1) if chain_broken(p)]
    found["boxes"] = ["/MediaBox %s /Rotate %s" % (numbers(inherited(get(p), "/MediaBox", "none")),
                                                    numbers(inherited(get(p), "/Rotate", 0))) for p in pages]
    text = run(["pdftotext", "-q", "-enc", "UTF-8", path, "-"])
    found["text"] = ([page.strip() for page in text.stdout.decode(errors="replace").split("\f")[:-1]]
                     if text.returncode == 0 else "pdftotext fails: " + said(text))
    return found


def expected(operation, file, other, out, outlines):
    """qpdf's view of an operation: the page count, or the facts of the document that it makes, whose bookmarks are
    those of the inputs that lead to the pages taken."""
    if operation == "count":
        shown = run(["qpdf", "--show-npages", file])
        return shown.stdout.decode().strip() if shown.returncode in (0, 3) else {"unreadable": said(shown)}
    names = {"F": file, "O": other, "E": out}
    made = run(["qpdf", "--warning-exit-0", *[names.get(word, word) for word in QPDF_VIEWS[operation]]])
    if made.returncode != 0:
        return {"unreadable": said(made)}
    found = facts(out)
    if operation in ("part", "whole"):
        found["properties"] = {}
        found["outlines"] = outline_titles(outlines[file], range(2, 4) if operation == "part" else range(1, 5))
    else:
        order = (file, other) if operation == "first" else (other, file)
        found["outlines"] = outline_titles(outlines[order[0]]) + outline_titles(outlines[order[1]])
    return found


def call(host, operation, file, other, out):
    """The plug-in's answer: the page count or the facts of its document, a failure's code, or how it ended."""
    if os.path.exists(out):
        os.remove(out)
    calculation = OPERATIONS[operation].format(file=file, other=other, out=out)
    try:
        completed = run(["prlimit", "--as=%d" % CALL_MEMORY, host, "--json", calculation, "QV_GetLastError"],
                        timeout=CALL_SECONDS)
    except subprocess.TimeoutExpired:
        return "hangs past %d s" % CALL_SECONDS
    if completed.returncode < 0:
        return "ends with signal %d" % -completed.returncode
    lines = [json.loads(line) for line in completed.stdout.decode().splitlines()]
    if len(lines) != 2:
        return "ends with status %d: %s" % (completed.returncode, said(completed))
    if lines[0]["answer"] != 0:
        return "fails with %s" % lines[1]["value"]
    return lines[0]["value"] if operation == "count" else facts(out)


def comparable(found, view):
    """Leaves out the properties that a new document may differ in: the date of the change, and the date and producer
    that a document made from nothing gets."""
    if not isinstance(found, dict) or "properties" not in found:
        return found
    kept = view.get("properties", {}) if isinstance(view, dict) else {}
    properties = {k: v for k, v in found["properties"].items()
                  if k != "/ModDate" and (k not in ("/CreationDate", "/Producer") or k in kept)}
    return {**found, "properties": properties}


def differences(ours, theirs):
    """The aspects in which two outcomes differ, each with both values."""
    if isinstance(ours, dict) and isinstance(theirs, dict):
        return [(k, ours.get(k), theirs.get(k)) for k in sorted(set(ours) | set(theirs))
                if ours.get(k) != theirs.get(k)]
    return [] if ours == theirs else [("outcome", ours, theirs)]


@dataclasses.dataclass
class Row:
    """One operation on one file: how each build's outcome differs from qpdf's view, and from the other build's."""

    name: str
    operation: str
    disagreements: list
    between: list


def outlines_of(path):
    """qpdf's outline tree of a document; none where qpdf cannot read the document."""
    shown = run(["qpdf", "--json=2", "--json-key=outlines", path])
    try:
        return json.loads(shown.stdout)["outlines"]
    except (ValueError, KeyError):
        return []


def compare_file(name, file, other, hosts, scratch):
    folder = os.path.join(scratch, "out", name)
    os.makedirs(folder, exist_ok=True)
    outlines = {p: outlines_of(p) for p in (file, other)}
    rows = []
    for operation in OPERATIONS:
        view = expected(operation, file, other, os.path.join(folder, operation + "-qpdf.pdf"), outlines)
        outcomes = [comparable(call(host, operation, file, other, os.path.join(folder, "%s-%d.pdf" % (operation, b))),
                               view) for b, host in enumerate(hosts)]
        view = comparable(view, view)
        if isinstance(view, dict) and "unreadable" in view:  # Where qpdf fails, any failure agrees.
            disagreements = [[] if str(o).startswith("fails") else [("outcome", o, view)] for o in outcomes]
        else:
            disagreements = [differences(o, view) for o in outcomes]
        rows.append(Row(name, operation, disagreements, differences(*outcomes)))
    return rows


def resolve(build):
    host = os.path.join(build, "qv-host") if os.path.isdir(build) else build
    if not os.access(host, os.X_OK):
        sys.exit("No qv-host at %s" % host)
    described = run(["git", "-C", os.path.dirname(os.path.abspath(host)), "describe", "--always", "--dirty"])
    return os.path.abspath(host), described.stdout.decode().strip() or "not in a git work tree"


def shorten(value, limit=300):
    text = value if isinstance(value, str) else json.dumps(value, ensure_ascii=False)
    return text if len(text) <= limit else text[:limit] + "…"


def contrast(aspect, one, other, names):
    """Two values of an aspect side by side; of two lists of pages, only the pages that differ."""
    if aspect == "outcome":
        one, other = summary(one), summary(other)
    if isinstance(one, list) and isinstance(other, list) and len(one) == len(other) and aspect != "parent":
        return "; ".join("page %d: %s %s, %s %s" % (n, names[0], shorten(a), names[1], shorten(b))
                         for n, (a, b) in enumerate(zip(one, other), 1) if a != b)
    return "%s %s; %s %s" % (names[0], shorten(one), names[1], shorten(other))


def summary(outcome):
    """An outcome in brief: a document by its pages and what qpdf --check says of it."""
    if not isinstance(outcome, dict):
        return outcome
    if "unreadable" in outcome:
        return "fails: " + outcome["unreadable"]
    return "a document of %d pages whose qpdf --check %s" % (outcome["pages"], outcome["check"])


def shown(operation):
    return OPERATIONS[operation].format(file="file", other="other", out="out") if operation else "all"


def report_between(say, rows):
    say("## Differences between the builds: %d calls" % sum(bool(r.between) for r in rows))
    for r in rows:
        for aspect, old, new in r.between:
            say("- %s, %s, %s: %s" % (r.name, shown(r.operation), ASPECTS[aspect],
                                      contrast(aspect, old, new, ("old", "new"))))


def report_by_kind(say, found):
    """Disagreements with qpdf, each (operation, aspect, name, ours, qpdf's), under a heading for each operation and
    aspect."""
    order = list(OPERATIONS)
    for operation, aspect in sorted({(o, a) for o, a, *_ in found}, key=lambda kind: (order.index(kind[0]), kind[1])):
        chosen = [(name, ours, theirs) for o, a, name, ours, theirs in found if (o, a) == (operation, aspect)]
        say()
        say("### %s, %s: %d" % (shown(operation), ASPECTS[aspect], len(chosen)))
        for name, ours, theirs in chosen:
            say("- %s: %s" % (name, contrast(aspect, ours, theirs, ("ours", "qpdf's"))))


def tallies(rows):
    """For each operation and then for all: the calls of each build, how many of them agree with qpdf on the old
    build and on the new, and how many answer alike on both."""
    for operation in [*OPERATIONS, None]:
        chosen = [r for r in rows if operation in (None, r.operation)]
        yield (operation, len(chosen), *(sum(not r.disagreements[b] for r in chosen) for b in (0, 1)),
               sum(not r.between for r in chosen))


def report_made(say, scratch, files, missing, unmade, rows):
    """The documents that the tools made: each build's agreement with qpdf is what counts."""
    by_maker = collections.Counter(next(t for t in ("source", *NEEDS) if n.split(".")[1].startswith(t)) for n in files)
    say("# The PDF functions beside qpdf")
    say()
    say("- documents in %s: %d, of which %d with an incremental update; by maker: %s" % (
        os.path.join(scratch, "files"), len(files), sum(n.endswith(".update") for n in files),
        ", ".join("%s %d" % t for t in sorted(by_maker.items()))))
    for tool in missing:
        say("- missing, so not made: %s's %d variants" % (tool, sum(v.tool == tool for v in VARIANTS)))
    for line in sorted(unmade):
        say("- " + line)
    say()
    say("| operation | calls per build | agreeing with qpdf, old | new | differences between the builds |")
    say("|---|---|---|---|---|")
    for operation, calls, old, new, same in tallies(rows):
        say("| %s | %d | %d | %d | %d |" % (shown(operation), calls, old, new, calls - same))
    for label, b in (("old", 0), ("new", 1)):
        say()
        disagreeing = sum(bool(r.disagreements[b]) for r in rows)
        say("## Where the %s build disagrees with qpdf: %d calls" % (label, disagreeing))
        report_by_kind(say, [(r.operation, a, r.name, ours, theirs) for r in rows
                             for a, ours, theirs in r.disagreements[b]])
    say()
    report_between(say, rows)


def report_shipped(say, scratch, files, counts, unfetched, rows):
    """The documents that Debian ships: what counts is that the builds answer alike. Where qpdf sees otherwise is
    information, since PoDoFo repairs nothing that qpdf repairs, and is listed once for the builds that share it."""
    say("# The PDF functions on Debian's documentation, old beside new")
    say()
    say("- documents in %s: %d, by package: %s" % (
        os.path.join(scratch, "packages"), len(files), ", ".join("%s %d" % t for t in sorted(counts.items()))))
    for line in unfetched:
        say("- " + line)
    say()
    say("| operation | calls per build | the same on both builds | agreeing with qpdf, old | new |")
    say("|---|---|---|---|---|")
    for operation, calls, old, new, same in tallies(rows):
        say("| %s | %d | %d | %d | %d |" % (shown(operation), calls, same, old, new))
    say()
    report_between(say, rows)
    say()
    disagreeing = [r for r in rows if any(r.disagreements)]
    say("## Where a build disagrees with qpdf, as information: %d calls" % len(disagreeing))
    found = []
    for r in disagreeing:
        if r.disagreements[0] == r.disagreements[1]:
            shares = [("old and new", r.disagreements[0])]
        else:
            shares = [(label, d) for label, d in zip(("old", "new"), r.disagreements) if d]
        found += [(r.operation, a, "%s (%s)" % (r.name, whose), ours, theirs)
                  for whose, d in shares for a, ours, theirs in d]
    report_by_kind(say, found)


def write_report(builds, scratch, made, shipped):
    """Prints the report of each source, and keeps it as report.md in the scratch folder."""
    lines = []

    def say(line=""):
        print(line, flush=True)
        lines.append(line)

    for label, (host, described) in zip(("old", "new"), builds):
        say("- %s: %s (%s)" % (label, host, described))
    say()
    report_made(say, scratch, *made)
    if shipped:
        say()
        report_shipped(say, scratch, *shipped)
    with open(os.path.join(scratch, "report.md"), "w") as file:
        file.write("\n".join(lines) + "\n")


def compare_all(sources, other, hosts, scratch, pool):
    """Compares the documents of every source in one pool, the largest first, so that the few documents of tens of
    megabytes do not start last and keep the run waiting on them alone. Returns each source's rows, in name order."""
    jobs = sorted(((name, path) for files in sources for name, path in files.items()),
                  key=lambda job: -os.path.getsize(job[1]))
    compared = dict(zip(jobs, pool.map(lambda job: compare_file(*job, other, hosts, scratch), jobs)))
    return [[r for job in sorted(files.items()) for r in compared[job]] for files in sources]


def main():
    parser = argparse.ArgumentParser(prog="scripts/compare-pdf", description=__doc__)
    parser.add_argument("--jobs", type=int, default=os.cpu_count(), help="how many at once (default: one a core)")
    parser.add_argument("--scratch", help="the folder for the documents and the report (default: a new one in /tmp); "
                                          "given again, the packages fetched before are used again")
    parser.add_argument("--packages", default=",".join(DOC_PACKAGES),
                        help="the documentation packages whose PDFs to compare, by commas, or '' for none (default: "
                             "%(default)s)")
    parser.add_argument("old", help="a release build folder, or the qv-host in one")
    parser.add_argument("new", help="the same, for the build to compare with the old")
    arguments = parser.parse_args()
    builds = [resolve(arguments.old), resolve(arguments.new)]
    scratch = os.path.abspath(arguments.scratch or tempfile.mkdtemp(prefix="compare-pdf-"))
    missing = [t for t in NEEDS if not present(t)]
    for needed in ("qpdf", "poppler-utils", "reportlab"):
        if needed in missing:
            sys.exit("%s is missing, and nothing can be compared without it" % needed)
    packages = [p for p in arguments.packages.replace(" ", ",").split(",") if p]
    shipped, counts, unfetched = fetch_documents(scratch, packages) if packages else ({}, {}, [])
    with concurrent.futures.ThreadPoolExecutor(arguments.jobs) as pool:
        other, files, unmade = make_files(scratch, missing, pool)
        hosts = [host for host, _ in builds]
        made_rows, shipped_rows = compare_all([files, shipped], other, hosts, scratch, pool)
    write_report(builds, scratch, (files, missing, unmade, made_rows),
                 (shipped, counts, unfetched, shipped_rows) if packages else None)

if __name__ == "__main__":
    main()
