"""What the map generators share: wire types, the variable, command and canned-command lists,
and the writers of a definition file and of its README tables.

A generator makes one Map, declares its variables and commands on it, then calls write().
"""

import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[1]

# Wire types: (DataType, bytes, README text). Texts: A = packed ASCII, L = Latin-1 bytes.
def U8(): return ("H_UCHAR", 1, "U8")
def I8(): return ("H_CHAR", 1, "I8")
def U16(): return ("H_UINT", 2, "U16")
def I16(): return ("H_INT", 2, "I16")
def U24(): return ("H_UINT3", 3, "U24")
def U32(): return ("H_UINT4", 4, "U32")
def F(): return ("H_FLOAT", 4, "F32")
def A(n): return (f"H_ASCII+{n}", n * 3 // 4, f"packed {n}")
def L(n): return (f"H_ASCII+{n}", n, f"text {n}")
def B(n): return (f"H_ARRAY+{n}", n, f"bytes {n}")
def W(n): return (f"H_INTARR+{n}", 2 * n, f"I16 x{n}")
DATE = B(3)

R, Wr, C = "R", "W", "C"
FLAGS = {R: "HC_READ_COMMAND", Wr: "HC_WRITE_COMMAND|HC_CONFIG_CHANGED", C: "HC_COMMAND_COMMAND"}


def esc(s):
    return s.replace("&", "&amp;").replace('"', "&quot;").replace("<", "&lt;")


class Map:
    """One definition file. `subfields` names the field that carries the sub-command of each
    parent command (it leads request and reply and is echoed); `parents` gives each parent's
    (name, kind)."""

    def __init__(self, subfields, parents):
        self.vars = {}
        self.cmds = []    # (number, sub or None, name, kind, request, response, note)
        self.canned = []  # (name, number, sub, [(request var, value)], [(target, source)])
        self.subfields = subfields
        self.parents = parents

    def var(self, name, t):
        if name in self.vars and self.vars[name] != t:
            raise SystemExit(f"{name} typed twice")
        self.vars[name] = t
        return name

    def v(self, *pairs):
        return [self.var(n, t) for n, t in pairs]

    def cmd(self, num, name, kind, req=(), rsp=(), note="", sub=None):
        if isinstance(rsp, str):  # a write's note follows its request
            rsp, note = (), rsp
        req, rsp = list(req), list(rsp)
        if kind == Wr and not rsp:
            rsp = list(req)
        self.cmds.append((num, sub, name, kind, req, rsp, note))

    def can(self, name, num, req=(), rsp=(), sub=None):
        self.canned.append((name, num, sub, list(req), list(rsp)))

    def lead(self, num):
        return [self.subfields[num]] if num in self.subfields else []

    # ---- checks --------------------------------------------------------------------------------
    def check(self):
        for num, sub, name, kind, req, rsp, _ in self.cmds:
            for n in req + rsp:
                assert n in self.vars, (num, sub, n)
            size = sum(self.vars[n][1] for n in self.lead(num) + rsp)
            assert size <= 253, (num, sub, size)
        for name, num, sub, req, rsp in self.canned:
            for n, val in req:
                assert n in self.vars, (num, sub, n)
            for t, s in rsp:
                assert t in self.vars and s in self.vars, (t, s)

    # ---- XML -----------------------------------------------------------------------------------
    @staticmethod
    def params(tag, names, indent):
        if not names:
            return []
        out = [f"{indent}<{tag}>"]
        out += [f"{indent}  <Param>{esc(n)}</Param>" for n in names]
        out.append(f"{indent}</{tag}>")
        return out

    def command_xml(self, num, name, kind, req, rsp, indent):
        head = (f'{indent}<Command Name="{esc(name)}" CmdNum="{num}" CmdFlags="{FLAGS[kind]}" '
                'AllowedModes="HC_ALLOWED_MODE_ALL"')
        body = self.params("RequestParams", req, indent + "  ") + \
            self.params("ResponseParams", rsp, indent + "  ")
        return [head + ("/>" if not body else ">")] + (body + [f"{indent}</Command>"] if body else [])

    @staticmethod
    def canned_xml(tag, name, num, req, rsp, indent):
        body = []
        if req:
            body += [f"{indent}  <RequestParams>"] + \
                [f'{indent}    <Param Value="{esc(val)}">{esc(n)}</Param>' for n, val in req] + \
                [f"{indent}  </RequestParams>"]
        if rsp:
            body += [f"{indent}  <ResponseParams>"] + \
                [f'{indent}    <Param Value="{esc(t)}">{esc(s)}</Param>' for t, s in rsp] + \
                [f"{indent}  </ResponseParams>"]
        return body, f'{indent}<{tag} Name="{esc(name)}" CmdNum="{num}"'

    def xml(self, comment, title, keep=()):
        universal = set(re.findall(r'Variable Name="([^"]+)"', (ROOT / "KvUniversal.xml").read_text()))
        out = ['<?xml version="1.0" encoding="UTF-8"?>'] + comment + [
            f'<HART Title="{esc(title)}" Version="1.0">',
            "  <Include>", "    <FileName>KvUniversal.xml</FileName>", "  </Include>", "", "  <Variables>"]
        for n, (dt, _, text) in self.vars.items():
            if n in universal and n not in keep:
                continue
            extra = ' NoCompressAscii="1"' if dt.startswith("H_ASCII") and text.startswith("text") else ""
            out.append(f'    <Variable Name="{esc(n)}" DataType="{dt}"{extra}/>')
        out += ["  </Variables>", "", "  <Commands>"]
        done = set()
        for num, sub, name, kind, req, rsp, _ in self.cmds:
            if sub is None:
                out += self.command_xml(num, name, kind, req, rsp, "    ")
            elif num not in done:
                done.add(num)
                title0, kind0 = self.parents[num]
                out.append(f'    <Command Name="{esc(title0)}" CmdNum="{num}" CmdFlags="{FLAGS[kind0]}" '
                           'AllowedModes="HC_ALLOWED_MODE_ALL">')
                out += self.params("RequestParams", self.lead(num), "      ")
                out += self.params("ResponseParams", self.lead(num), "      ")
                out.append("      <SubCommands>")
                for num2, sub2, name2, kind2, req2, rsp2, _ in self.cmds:
                    if num2 == num and sub2 is not None:
                        out += self.command_xml(sub2, name2, kind2, req2, rsp2, "        ")
                out += ["      </SubCommands>", "    </Command>"]
        out += ["  </Commands>", "", "  <CannedCommands>"]
        for name, num, sub, req, rsp in self.canned:
            body, head = self.canned_xml("Command", name, num, req, rsp, "    ")
            if sub is not None:
                body.append(f'      <SubCommand Name="{esc(name)}" CmdNum="{sub}"/>')
            out += [head + ("/>" if not body else ">")] + (body + ["    </Command>"] if body else [])
        out += ["  </CannedCommands>", "</HART>", ""]
        return "\n".join(out)

    # ---- README tables ---------------------------------------------------------------------------
    def fields(self, names):
        if not names:
            return "-"
        return ", ".join(f"{n} ({self.vars[n][2]})" for n in names)

    def readme_tables(self, canned_all=False):
        out = ["| cmd | sub | name | kind | request | reply | note |", "|---|---|---|---|---|---|---|"]
        for num, sub, name, kind, req, rsp, note in self.cmds:
            lead = self.lead(num)
            out.append(f"| {num} | {'' if sub is None else sub} | {name} | {kind} | "
                       f"{self.fields(lead + req)} | {self.fields(lead + rsp)} | {note} |")
        out += ["", "Canned commands (`%d` = the index in the name; request values are fixed texts or the",
                "variable whose value is copied; after the exchange each target takes its source's value):", "",
                "| name | cmd | request values | copied after |", "|---|---|---|---|"]
        seen = set()
        for name, num, sub, req, rsp in self.canned:
            pattern = re.sub(r"\d+$", "%d", name)
            if pattern in seen:
                continue
            seen.add(pattern)
            rq = ", ".join(f"{n} = {val}" for n, val in req) or "-"
            rp = ", ".join(f"{t} <- {s}" for t, s in rsp) or "-"
            number = num if sub is None else f"{num} / {sub}"
            out.append(f"| {pattern} | {number} | {rq} | {rp} |")
        return "\n".join(out)

    def write(self, stem, comment, title, keep=()):
        self.check()
        (ROOT / f"{stem}.xml").write_text(self.xml(comment, title, keep))
        readme = ROOT / "README.md"
        text = readme.read_text()
        begin, end = f"<!-- {stem.lower()} tables -->", f"<!-- end of {stem.lower()} tables -->"
        head, rest = text.split(begin)
        _, tail = rest.split(end)
        readme.write_text(head + begin + "\n" + self.readme_tables() + "\n" + end + tail)
        print(f"{len(self.vars)} variables, {len(self.cmds)} command definitions, "
              f"{len(self.canned)} canned commands")
