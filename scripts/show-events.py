"""Shows the encoder's JSON event lines readably, one per line, as they arrive."""
import json
import sys

for raw in sys.stdin:
    raw = raw.strip()
    if not raw:
        continue
    try:
        e = json.loads(raw)
    except ValueError:
        print(raw, flush=True)
        continue
    name = e.pop("event", "?")
    if name == "progress":
        p = e.get("p")
        extra = ""
        if "total" in e:
            extra = "  %d/%d 个文件" % (e.get("done", 0), e["total"])
        print("  进度 %-9s %5.1f%%%s" % (e.get("stage", ""), (p or 0) * 100, extra), flush=True)
    elif name == "stage":
        print("阶段 %s" % e.get("stage"), flush=True)
    else:
        rest = "  ".join("%s=%s" % (k, json.dumps(v, ensure_ascii=False)) for k, v in e.items())
        print("%s  %s" % (name, rest), flush=True)
