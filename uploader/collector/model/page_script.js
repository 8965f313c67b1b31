// Reads the film and person pages of the film site inside the user's own session. Every request is a
// same-origin page request, one at a time with a pause before each; the first sign of a check stops
// the work. Images are never fetched here, only their addresses returned.
(function () {
    'use strict';

    const MOVIE_HOST = 'movie.douban.com';
    const MAIN_HOST = 'www.douban.com';
    const IMAGE_DOMAIN = 'doubanio.com';
    const VERIFY_HOST = 'sec.douban.com';
    const LOGIN_HOST = 'accounts.douban.com';

    const esc = (s) => s.replace(/[.*+?^${}()|[\]\\\/]/g, '\\$&');
    const BLOCK_RE = new RegExp([esc(VERIFY_HOST), 'misc\\/sorry', '检测到有异常请求', '异常请求', '请输入验证码', '验证码',
                                 '登录跳转', esc(LOGIN_HOST) + '\\/(?:passport|login)'].join('|'));
    const PERSON_KEYS = ['性别', '星座', '出生日期', '出生地', '职业', '更多外文名', '更多中文名', '家庭成员', '官方网站',
                         'imdb编号', 'IMDb编号', '生卒日期'];
    const TRACKED = ['性别', '出生日期', '出生地', '职业', '简介', '头像'];
    const BAD_NAMES = ['error', '404', 'not found', '403', 'forbidden'];
    const LINE_TAGS = new Set(['LI', 'DT', 'DD', 'P', 'DIV', 'SECTION', 'TR', 'H1', 'H2', 'H3', 'H4', 'UL', 'OL', 'DL', 'BR',
                               'TABLE']);

    const text = (el) => (el ? (el.textContent || '').replace(/\s+/g, ' ').trim() : '');
    const rendered = (el) => (el ? el.innerText || el.textContent || '' : '');
    const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
    const pause = () => sleep(1200 + Math.random() * 1400);
    const splitSlash = (v) => (v ? String(v).split('/').map((s) => s.trim()).filter(Boolean) : []);
    const has = (map, key) => Object.prototype.hasOwnProperty.call(map, key);
    const firstMatch = (re, s) => {
        const m = re.exec(s || '');
        return m ? m[0] : '';
    };
    const digits = (s) => {
        const m = /\d+/.exec(String(s || '').replace(/[,，]/g, ''));
        return m ? parseInt(m[0], 10) : 0;
    };
    const cleanLines = (s) => String(s || '').split('\n').map((l) => l.replace(/^[\s\u3000]+|[\s\u3000]+$/g, ''))
                                  .filter(Boolean).join('\n');
    const absolute = (s) => {
        try {
            return s ? new URL(s, location.href).href : '';
        } catch (e) {
            return '';
        }
    };

    function idFrom(href) {
        const m = /\/(?:celebrity|personage)\/(\d{3,12})\b/.exec(href || '');
        return m ? m[1] : '';
    }

    function pathFrom(href) {
        const m = /(\/(?:celebrity|personage)\/\d{3,12}\/?)/.exec(href || '');
        return m ? m[1] : '';
    }

    function progress(done, total, msg) {
        try {
            window.__tavoProgress({done: done, total: total, msg: msg});
        } catch (e) {
            // No receiver: progress is only a courtesy.
        }
    }

    function isBlocked(url, html, status) {
        if ([403, 418, 429, 302].includes(status))
            return '豆瓣返回了 ' + status;
        if (BLOCK_RE.test(url || ''))
            return '被带到了验证 / 登录页面';
        const head = String(html || '').slice(0, 6000);
        if (head.includes(VERIFY_HOST) || head.includes('检测到有异常请求') || head.includes('请输入验证码'))
            return '页面要求验证';
        return '';
    }

    async function getDoc(path) {
        let res;
        let body;
        try {
            res = await fetch(path, {credentials: 'include', redirect: 'follow'});
            body = await res.text();
        } catch (e) {
            return {err: '网络请求失败：' + ((e && e.message) || e), path: path};
        }
        const finalUrl = res.url || '';
        const reason = isBlocked(finalUrl, body, res.status);
        if (reason)
            return {blocked: reason};
        const tm = /<title[^>]*>([\s\S]*?)<\/title>/i.exec(body);
        const title = tm ? tm[1].trim().slice(0, 40) : '';
        if (res.status === 404)
            return {missing: true, status: 404, path: path, finalUrl: finalUrl, title: title};
        if (res.status < 200 || res.status > 299)
            return {err: '豆瓣返回 ' + res.status, status: res.status, path: path, finalUrl: finalUrl, title: title};
        return {doc: new DOMParser().parseFromString(body, 'text/html'), url: finalUrl, path: path};
    }

    async function getPerson(c) {
        const paths = [];
        for (const p of [c.href, '/personage/' + c.id + '/', '/celebrity/' + c.id + '/']) {
            if (p && !paths.includes(p))
                paths.push(p);
        }
        let last = null;
        for (let i = 0; i < paths.length; i++) {
            if (i > 0)
                await sleep(700);
            const a = await getDoc(paths[i]);
            if (a.blocked)
                return {blocked: a.blocked};
            if (a.doc) {
                if (a.doc.querySelector('#headline, #intro, .subject-info, .info li') ||
                    /\/(?:celebrity|personage)\/\d+/.test(a.url))
                    return {doc: a.doc, url: a.url};
                last = {status: 200, title: text(a.doc.querySelector('title')), finalUrl: a.url, path: paths[i]};
            } else {
                last = a;
            }
        }
        if (!last)
            return {why: '读取失败'};
        let why = last.status ? 'HTTP ' + last.status : last.err || '读取失败';
        if (last.title)
            why += '「' + last.title + '」';
        if (last.finalUrl && !last.finalUrl.includes(last.path))
            why += ' → 跳到 ' + last.finalUrl.replace(/^[a-z][a-z0-9+.-]*:\/\/[^/]*/i, '');
        return {why: why};
    }

    function infoMap(doc) {
        const map = {};
        const info = doc.querySelector('#info');
        if (!info)
            return map;
        for (const raw of rendered(info).split('\n')) {
            const line = raw.trim();
            const m = /[:：]/.exec(line);
            if (!line || !m || m.index <= 0)
                continue;
            const label = line.slice(0, m.index).trim();
            if (!has(map, label))
                map[label] = line.slice(m.index + 1).trim();
        }
        if (Object.keys(map).length)
            return map;
        for (const pl of info.querySelectorAll('span.pl')) {
            const label = text(pl).replace(/[:：]$/, '').trim();
            let value = '';
            for (let n = pl.nextSibling; n && n.nodeName !== 'BR'; n = n.nextSibling)
                value += n.textContent;
            value = value.replace(/\s+/g, ' ').replace(/^[\s:：]+/, '').trim();
            if (label && !has(map, label))
                map[label] = value;
        }
        return map;
    }

    function roleLinks(links, kind) {
        return [...links].map((a) => {
            const href = a.getAttribute('href') || '';
            return {id: idFrom(href), href: pathFrom(href), name: text(a), kind: kind};
        });
    }

    function parseMovie(doc, id) {
        const info = infoMap(doc);
        const titleText = text(doc.querySelector('span[property="v:itemreviewed"]')) || text(doc.querySelector('h1 span'));
        const title = titleText.split(' ')[0] || '';
        const originalTitle = title && titleText.startsWith(title) ? titleText.slice(title.length).trim() : '';
        let year = digits(firstMatch(/\d{4}/, text(doc.querySelector('h1 .year'))));
        if (!year) {
            const m = /\((\d{4})\)/.exec(titleText);
            year = m ? parseInt(m[1], 10) : 0;
        }
        const posterEl = doc.querySelector('#mainpic img, a.nbgnbg img');
        const posterUrl = posterEl ? absolute(posterEl.getAttribute('src')).replace(/\/view\/photo\/[a-z_]+\//,
                                                                                    '/view/photo/l_ratio_poster/')
                                   : '';
        const summaryEl = doc.querySelector('span.all.hidden') || doc.querySelector('span[property="v:summary"]');
        const writerLabel = [...doc.querySelectorAll('#info span.pl')].find((s) => text(s).startsWith('编剧'));
        const writers = writerLabel ? roleLinks(writerLabel.parentElement.querySelectorAll('a'), 'writer')
                                          .filter((r) => r.name)
                                    : [];
        const releaseEls = doc.querySelectorAll('#info span[property="v:initialReleaseDate"]');
        const episodes = digits(info['集数']);
        const movie = {
            douban_id: id,
            title: title,
            original_title: originalTitle,
            aka: splitSlash(info['又名']),
            year: year,
            kind: episodes > 0 || has(info, '单集片长') ? 'series' : 'movie',
            regions: splitSlash(info['制片国家/地区']),
            genres: [...doc.querySelectorAll('#info span[property="v:genre"]')].map(text),
            languages: splitSlash(info['语言']),
            release_dates: releaseEls.length ? [...releaseEls].map(text) : splitSlash(info['上映日期'] || info['首播']),
            duration: text(doc.querySelector('#info span[property="v:runtime"]')) || info['片长'] || info['单集片长'] || '',
            episodes: episodes,
            rating: parseFloat(text(doc.querySelector('strong.rating_num, [property="v:average"]'))) || 0,
            rating_count: digits(text(doc.querySelector('[property="v:votes"], .rating_sum a span'))),
            imdb: firstMatch(/tt\d{5,10}/, info['IMDb']),
            summary: cleanLines(rendered(summaryEl)),
            directors: roleLinks(doc.querySelectorAll('#info a[rel="v:directedBy"]'), 'director'),
            writers: writers,
            cast: roleLinks(doc.querySelectorAll('#info a[rel="v:starring"]'), 'cast'),
            tags: [...doc.querySelectorAll('.tags-body a, .tags .tags-body a')].map(text).slice(0, 20),
            source_url: 'https://' + MOVIE_HOST + '/subject/' + id + '/',
        };
        const notes = [];
        if (!title)
            notes.push('没有读到片名（页面结构可能变了）');
        if (!movie.directors.length && !movie.cast.length)
            notes.push('页面里没有读到导演和演员');
        return {notes: notes, poster_url: posterUrl, movie: movie};
    }

    function parseCelebrities(doc) {
        const out = {director: [], writer: [], cast: []};
        for (const section of doc.querySelectorAll('#celebrities .list-wrapper, .list-wrapper')) {
            const h = text(section.querySelector('h2'));
            const kind = /导演|Director/i.test(h) ? 'director'
                         : /编剧|Writer/i.test(h) ? 'writer'
                         : /演员|Cast/i.test(h)    ? 'cast'
                                                   : '';
            if (!kind)
                continue;
            for (const li of section.querySelectorAll('li.celebrity, li.personage, li')) {
                const a = li.querySelector('a.name') ||
                          li.querySelector('.info a[href*="/celebrity/"], .info a[href*="/personage/"], ' +
                                           'a[href*="/celebrity/"], a[href*="/personage/"]');
                if (!a)
                    continue;
                const href = a.getAttribute('href') || '';
                const id = idFrom(href);
                const full = text(a);
                const cut = full.search(/ (?=[A-Za-z])/);
                const name = cut > 0 ? full.slice(0, cut) : full;
                if (!id || !name)
                    continue;
                const role = text(li.querySelector('.role'))
                                 .replace(/^饰\s*/, '')
                                 .replace(/^(?:饰演|配音)\s*/, '')
                                 .replace(/\s*\([\s\S]*$/, '');
                const avatar = li.querySelector('.avatar');
                let photo = '';
                if (avatar) {
                    const m = /url\(\s*['"]?([^'")]+)['"]?\s*\)/.exec(avatar.getAttribute('style') || '');
                    photo = absolute(m ? m[1] : avatar.getAttribute('src') || '');
                }
                out[kind].push({id: id, href: pathFrom(href), name: name, role: role, kind: kind, photo: photo});
            }
        }
        return out;
    }

    function pageLines(doc) {
        const root = doc.querySelector('#content, main, article, body') || doc.body || doc.documentElement;
        const lines = [];
        let current = '';
        const end = () => {
            const t = current.replace(/\s+/g, ' ').trim();
            if (t)
                lines.push(t);
            current = '';
        };
        const walk = (node) => {
            if (node.nodeType === 3) {
                current += node.nodeValue;
                return;
            }
            if (node.nodeType !== 1)
                return;
            const tag = node.nodeName.toUpperCase();
            if (tag === 'SCRIPT' || tag === 'STYLE' || tag === 'NOSCRIPT')
                return;
            const breaks = LINE_TAGS.has(tag);
            if (breaks)
                end();
            for (const child of node.childNodes)
                walk(child);
            if (breaks)
                end();
        };
        if (root)
            walk(root);
        end();
        return lines;
    }

    const labelled = (line) => {
        const m = /^([^\s:：]{2,8})\s*[:：]\s*(\S[\s\S]*)$/.exec(line);
        return m && PERSON_KEYS.includes(m[1]) ? {label: m[1], value: m[2]} : null;
    };
    const labelAlone = (line) => {
        const m = /^([^\s:：]{2,8})\s*[:：]?$/.exec(line);
        return m && PERSON_KEYS.includes(m[1]) ? m[1] : '';
    };
    const storedLabel = (label) => (label === 'imdb编号' ? 'IMDb编号' : label);

    function personInfoByLabels(doc) {
        const out = {};
        const lines = pageLines(doc);
        for (let i = 0; i < lines.length; i++) {
            const pair = labelled(lines[i]);
            if (pair) {
                const key = storedLabel(pair.label);
                if (!has(out, key))
                    out[key] = pair.value.trim().slice(0, 300);
                continue;
            }
            const alone = labelAlone(lines[i]);
            const next = lines[i + 1];
            if (alone && next !== undefined && !labelAlone(next) && !labelled(next) && !has(out, storedLabel(alone)))
                out[storedLabel(alone)] = next.replace(/^[:：\s]+/, '').trim().slice(0, 300);
        }
        return out;
    }

    const SUMMARY_HEAD = /^(?:影人|[\s\S]*的)?(?:简介|介绍)\s*[·.。]*$/;
    const SUMMARY_STOP = /^(?:影人)?(?:图片|影视作品|奖项|获奖|最近的作品|短评|相关)/;

    function personSummary(doc) {
        let el = null;
        for (const sel of ['#intro .all.hidden', '#intro .bd', '#intro', '.intro .all.hidden', '.intro']) {
            el = doc.querySelector(sel);
            if (el)
                break;
        }
        if (!el) {
            const head = [...doc.querySelectorAll('h1, h2, h3, h4, .title, dt')].find((h) => SUMMARY_HEAD.test(text(h)));
            el = head ? head.nextElementSibling : null;
        }
        let summary = rendered(el);
        if (!summary.trim()) {
            const lines = pageLines(doc);
            const at = lines.findIndex((l) => SUMMARY_HEAD.test(l));
            if (at >= 0) {
                const got = [];
                for (let i = at + 1; i < lines.length && got.length < 12; i++) {
                    const l = lines[i];
                    if (PERSON_KEYS.some((k) => l.startsWith(k)) || (l.length < 14 && SUMMARY_STOP.test(l)))
                        break;
                    got.push(l);
                }
                summary = got.join('\n');
            }
        }
        if (!summary.trim()) {
            const meta = doc.querySelector('meta[name="description"], meta[property="og:description"]');
            summary = meta ? meta.getAttribute('content') || '' : '';
        }
        return cleanLines(summary).replace(/\s*[(（]展开全部[)）]$/, '');
    }

    function personPhoto(doc) {
        const el = doc.querySelector('#headline .nbg img, #headline img, .subject-image img, .pic img');
        let photo = el ? el.getAttribute('src') || '' : '';
        if (!photo) {
            const re = new RegExp(esc(IMAGE_DOMAIN) + '/view/(?:personage|celebrity)/');
            for (const img of doc.querySelectorAll('img')) {
                const src = img.getAttribute('src') || img.getAttribute('data-src') || '';
                if (re.test(src)) {
                    photo = src;
                    break;
                }
            }
        }
        if (!photo) {
            const og = doc.querySelector('meta[property="og:image"]');
            photo = og ? og.getAttribute('content') || '' : '';
        }
        return absolute(photo);
    }

    function outline(doc) {
        return {
            title: text(doc.querySelector('title')).slice(0, 50),
            heads: [...doc.querySelectorAll('h1, h2, h3')].slice(0, 8).map((h) => text(h).slice(0, 24)),
            colon: [...doc.querySelectorAll('li, dt, p, div')]
                       .map(text)
                       .filter((t) => /^\S{1,8}[:：]/.test(t) && t.length < 80)
                       .slice(0, 12),
        };
    }

    function parsePerson(doc, id) {
        const items = {};
        for (const li of doc.querySelectorAll('#headline .info li, .subject-property li, .subject-info li, .info li')) {
            const span = li.querySelector('span');
            if (!span)
                continue;
            const spanText = text(span);
            const label = spanText.replace(/[:：]$/, '').trim();
            const value = text(li).replace(spanText, '').replace(/^[\s:：]+/, '').trim();
            if (label && !has(items, label))
                items[label] = value;
        }
        const byLines = personInfoByLabels(doc);
        for (const key of Object.keys(byLines)) {
            if (!items[key])
                items[key] = byLines[key];
        }
        const words = text(doc.querySelector('#content h1, h1.subject-name, h1')).split(' ').filter(Boolean);
        const moreEn = (items['更多外文名'] || '').split('/')[0].trim();
        const photo = personPhoto(doc);
        const person = {
            douban_id: id,
            name: words[0] || '',
            name_en: moreEn || words.slice(1).join(' '),
            aka: splitSlash(items['更多中文名']),
            gender: items['性别'] || '',
            birthday: items['出生日期'] || '',
            birthplace: items['出生地'] || '',
            professions: splitSlash(items['职业']),
            imdb: firstMatch(/nm\d{5,10}/, items['imdb编号'] || items['IMDb编号']),
            summary: personSummary(doc),
            source_url: 'https://' + MOVIE_HOST + '/celebrity/' + id + '/',
            photo_url: photo.replace(/\/view\/(celebrity|personage)\/[^/]+\//, '/view/$1/raw/'),
        };
        const found = {
            '性别': !!person.gender,
            '出生日期': !!person.birthday,
            '出生地': !!person.birthplace,
            '职业': person.professions.length > 0,
            '简介': !!person.summary.trim(),
            '头像': !!photo,
        };
        person._missing = TRACKED.filter((k) => !found[k]);
        person._outline = person._missing.length ? outline(doc) : null;
        return person;
    }

    function mergeRoles(movie, roles) {
        const reduce = (list) => list.map((r) => ({id: r.id || '', name: r.name, role: r.role || '', kind: r.kind}));
        return Object.assign({}, movie, {
            directors: reduce(roles.director),
            writers: reduce(roles.writer),
            cast: reduce(roles.cast),
        });
    }

    function minimalPerson(c) {
        return {
            douban_id: c.id,
            name: c.name,
            name_en: '',
            aka: [],
            gender: '',
            birthday: '',
            birthplace: '',
            professions: [],
            imdb: '',
            summary: '',
            source_url: 'https://' + MOVIE_HOST + '/celebrity/' + c.id + '/',
            photo_url: c.photo || '',
            detail_failed: true,
        };
    }

    const badName = (name) => BAD_NAMES.includes(String(name).toLowerCase());

    async function collect(opts) {
        let maxPeople = opts && opts.maxPeople != null ? Number(opts.maxPeople) : 30;
        maxPeople = Math.max(0, Math.min(60, isNaN(maxPeople) ? 30 : maxPeople));
        const m = /^\/subject\/(\d{3,12})(?:\/|$)/.exec(location.pathname);
        if (location.hostname !== MOVIE_HOST || !m)
            return {ok: false, reason: '请先在窗口里打开某部影片的详情页（网址形如 ' + MOVIE_HOST + '/subject/数字/）'};
        const id = m[1];
        const g = isBlocked(location.href, document.documentElement.outerHTML, 200);
        if (g)
            return {ok: false, blocked: true, reason: '当前页面' + g + '，请先在窗口里手动完成，再点采集'};

        progress(0, 1, '读取影片页…');
        const film = parseMovie(document, id);
        const notes = film.notes.slice();
        const roles = {director: film.movie.directors.slice(), writer: film.movie.writers.slice(),
                       cast: film.movie.cast.slice()};

        await pause();
        progress(0, 1, '读取完整演职员表…');
        const credits = await getDoc('/subject/' + id + '/celebrities');
        if (credits.blocked)
            return {ok: false, blocked: true, reason: credits.blocked + '，请在窗口里手动完成验证后，回到影片页再点采集',
                    partial: true};
        if (credits.err) {
            notes.push('演职员表没读到：' + credits.err);
        } else if (credits.doc) {
            const lists = parseCelebrities(credits.doc);
            for (const kind of ['director', 'writer', 'cast']) {
                if (lists[kind].length)
                    roles[kind] = lists[kind];
            }
        }

        const candidates = [];
        const taken = new Set();
        for (const c of [...roles.director, ...roles.writer, ...roles.cast]) {
            if (candidates.length >= maxPeople)
                break;
            if (!c.id || taken.has(c.id))
                continue;
            taken.add(c.id);
            candidates.push(c);
        }

        const people = [];
        const failed = [];
        const partly = [];
        const n = candidates.length;
        for (let i = 0; i < n; i++) {
            const c = candidates[i];
            await pause();
            progress(i, n, '读取影人资料 ' + (i + 1) + '/' + n + '：' + c.name);
            const page = await getPerson(c);
            if (page.blocked) {
                notes.push('读到第 ' + (i + 1) + ' 位时豆瓣要求验证，已停下（前面 ' + people.length + ' 位已读到）');
                return {ok: true, blocked: true, reason: page.blocked, partial: true, movie: mergeRoles(film.movie, roles),
                        people: people, poster_url: film.poster_url, notes: notes};
            }
            if (!page.doc) {
                notes.push('影人 ' + c.name + ' 没读到（' + (page.why || '原因不明') + '）');
                failed.push({c: c, why: page.why || ''});
                continue;
            }
            const person = parsePerson(page.doc, c.id);
            if (!person.name || badName(person.name) || person._missing.length >= 6) {
                notes.push('影人 ' + c.name + ' 没读到（页面不是影人页或内容为空）');
                failed.push({c: c, why: '页面不是影人页或内容为空'});
                continue;
            }
            if (!person.photo_url && c.photo)
                person.photo_url = c.photo;
            people.push(person);
            if (person._missing.length >= 3) {
                let note = '影人 ' + c.name + ' 的页面读到了，但没认出：' + person._missing.join('、');
                const o = person._outline;
                if (o)
                    note += '（页面标题「' + o.title + '」，小标题：' + o.heads.join(' / ') + '；带冒号的行：' +
                            o.colon.slice(0, 6).join(' | ') + '）';
                notes.push(note);
                partly.push({id: c.id, name: c.name});
            }
            delete person._missing;
            delete person._outline;
        }
        for (const f of failed)
            people.push(minimalPerson(f.c));
        progress(n, n, '资料读完，准备保存…');
        return {
            ok: true,
            movie: mergeRoles(film.movie, roles),
            people: people,
            poster_url: film.poster_url,
            notes: notes,
            need_detail: failed.map((f) => ({id: f.c.id, name: f.c.name, why: f.why})).concat(partly),
        };
    }

    async function collectPerson() {
        if (location.hostname !== MOVIE_HOST && location.hostname !== MAIN_HOST)
            return {ok: false, reason: '当前不是影人页面'};
        const m = /^\/(?:celebrity|personage)\/(\d{3,12})(?:\/|$)/.exec(location.pathname);
        if (!m)
            return {ok: false,
                    reason: '请先打开某位演员 / 导演的页面（网址形如 …/personage/数字/ 或 …/celebrity/数字/）'};
        const g = isBlocked(location.href, document.documentElement.outerHTML, 200);
        if (g)
            return {ok: false, blocked: true, reason: '当前页面' + g + '，请先在窗口里手动完成'};
        const person = parsePerson(document, m[1]);
        const missing = person._missing;
        const pageOutline = person._outline;
        delete person._missing;
        delete person._outline;
        const title = document.title || '';
        if (!person.name)
            return {ok: false, reason: '没有读到名字，页面还没加载完？'};
        if (badName(person.name) ||
            /页面不存在|不存在|出错了|无法访问|Not Found|Error response|Forbidden|禁止访问/i.test(title + ' ' + person.name))
            return {ok: false, reason: '这个页面不是影人页（' + (title.slice(0, 30) || person.name) + '）'};
        if (missing.length >= 6)
            return {ok: false,
                    reason: '页面里什么资料都没读到（可能还没加载完，或页面不是影人页）：' + title.slice(0, 30)};
        return {ok: true, person: person, missing: missing, outline: pageOutline, photo_url: person.photo_url};
    }

    window.__tavoCollect = collect;
    window.__tavoCollectPerson = collectPerson;
    window.__tavoParse = {parseMovie: parseMovie, parseCelebrities: parseCelebrities, parsePerson: parsePerson,
                          isBlocked: isBlocked};
})();
